#include "platform/dosfs/dosfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <filesystem>
#include <vector>

#include "tools/cabinet_writer.h"

namespace {

class DosFsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("quarrix-dosfs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    ASSERT_TRUE(fixtures::WriteBytes((root_ / "Cab" / "News" / "msg1").string(), "a"));
    ASSERT_TRUE(fixtures::WriteBytes((root_ / "Cab" / "News" / ".hidden").string(), "b"));
    std::filesystem::create_directories(root_ / "Cab" / "News" / "sub");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::string Path(const std::string& relative) { return root_.string() + "/" + relative; }
  std::filesystem::path root_;
};

TEST_F(DosFsTest, ComponentsMatchWithoutCaseAndATrailingDotIsIgnored) {
  EXPECT_TRUE(dosfs::IsDirectory(Path("CAB/NEWS.")));
  EXPECT_TRUE(dosfs::IsDirectory(Path("cab/news")));
  EXPECT_FALSE(dosfs::IsDirectory(Path("CAB/NEWS./MSG1")));
  std::FILE* file = dosfs::OpenForReading(Path("CAB/NEWS./MSG1"));
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(dosfs::OpenForReading(Path("CAB/OLDS./MSG1")), nullptr);
  EXPECT_EQ(dosfs::OpenForReading(Path("CAB/NEWS.")), nullptr) << "a directory is not a file to read";
}

// An absolute path is matched from the root, whatever the current directory holds: here the
// current directory has an entry that differs from the path's first component only in case.
TEST_F(DosFsTest, AnAbsolutePathIsMatchedFromTheRootNotTheCurrentDirectory) {
  const std::string first = *std::next(root_.begin());
  std::string upper = first;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  ASSERT_NE(upper, first);
  std::filesystem::create_directories(root_ / "cwd" / upper);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(root_ / "cwd");
  const std::string resolved = dosfs::NativePath(Path("CAB/NEWS./MSG1"));
  std::filesystem::current_path(before);
  EXPECT_EQ(resolved, (root_ / "Cab" / "News" / "msg1").string());
}

TEST_F(DosFsTest, EnumerationListsNormalFilesOnly) {
  std::vector<std::string> names;
  ASSERT_TRUE(dosfs::ForEachFile(Path("CAB/NEWS."), [&](const std::string& name) { names.push_back(name); }));
  EXPECT_EQ(names, std::vector<std::string>{"msg1"});
  EXPECT_FALSE(dosfs::ForEachFile(Path("CAB/MISSING"), [](const std::string&) {}));
}

}  // namespace
