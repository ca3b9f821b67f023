#include "platform/dosfs/dosfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <vector>

#include "tests/core/test_support.h"

namespace {

class DosFsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.Write("Cab/News/msg1", "a");
    scratch_.Write("Cab/News/.hidden", "b");
    std::filesystem::create_directories(scratch_.Root() / "Cab" / "News" / "sub");
  }

  testsupport::ScratchDirectory scratch_;
};

TEST_F(DosFsTest, ComponentsMatchWithoutCaseAndATrailingDotIsIgnored) {
  EXPECT_TRUE(dosfs::IsDirectory(scratch_.Path("CAB/NEWS.")));
  EXPECT_TRUE(dosfs::IsDirectory(scratch_.Path("cab/news")));
  EXPECT_FALSE(dosfs::IsDirectory(scratch_.Path("CAB/NEWS./MSG1")));
  std::FILE* file = dosfs::OpenForReading(scratch_.Path("CAB/NEWS./MSG1"));
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(dosfs::OpenForReading(scratch_.Path("CAB/OLDS./MSG1")), nullptr);
  EXPECT_EQ(dosfs::OpenForReading(scratch_.Path("CAB/NEWS.")), nullptr) << "a directory is not a file to read";
}

// An absolute path is matched from the root, whatever the current directory holds: here the
// current directory has an entry that differs from the path's first component only in case.
TEST_F(DosFsTest, AnAbsolutePathIsMatchedFromTheRootNotTheCurrentDirectory) {
  const std::string first = *std::next(scratch_.Root().begin());
  std::string upper = first;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  ASSERT_NE(upper, first);
  std::filesystem::create_directories(scratch_.Root() / "cwd" / upper);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(scratch_.Root() / "cwd");
  const std::string resolved = dosfs::NativePath(scratch_.Path("CAB/NEWS./MSG1"));
  std::filesystem::current_path(before);
  EXPECT_EQ(resolved, (scratch_.Root() / "Cab" / "News" / "msg1").string());
}

TEST_F(DosFsTest, EnumerationListsNormalFilesOnly) {
  std::vector<std::string> names;
  ASSERT_TRUE(dosfs::ForEachFile(scratch_.Path("CAB/NEWS."), [&](const std::string& name) { names.push_back(name); }));
  EXPECT_EQ(names, std::vector<std::string>{"msg1"});
  EXPECT_FALSE(dosfs::ForEachFile(scratch_.Path("CAB/MISSING"), [](const std::string&) {}));
}

}  // namespace
