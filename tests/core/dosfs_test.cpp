#include "platform/dosfs/dosfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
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

// The walk hands out every file whole and in order, whatever its size against the read-ahead's
// batches and slots, and refuses exactly the names that cannot be read as files; a walk left
// halfway leaves nothing behind for the next one.
TEST(FileSequenceTest, EveryFileComesWholeInOrderAndUnreadableNamesAreRefused) {
  testsupport::ScratchDirectory scratch;
  const std::size_t sizes[] = {0, 1, 4095, 4096, 65535, 65536, 65537, 200000};
  std::vector<std::string> names;
  std::vector<std::string> expected;  // "" also for a name that must be refused
  std::vector<bool> readable;
  for (int i = 0; i < 45; ++i) {
    const std::string name = "file" + std::to_string(i);
    names.push_back(name);
    if (i % 11 == 5) {  // a name no file has, or a directory: both refused
      if (i % 2) std::filesystem::create_directories(scratch.Root() / "Folder" / name);
      expected.emplace_back();
      readable.push_back(false);
      continue;
    }
    std::string bytes(sizes[i % std::size(sizes)], '\0');
    for (std::size_t b = 0; b < bytes.size(); ++b)
      bytes[b] = static_cast<char>((b * 7 + static_cast<std::size_t>(i)) % 251);
    scratch.Write("Folder/" + name, bytes);
    expected.push_back(bytes);
    readable.push_back(true);
  }
  const dosfs::FileReader folder(scratch.Path("Folder"));
  dosfs::FileSequence files;
#if defined(__linux__)
  if (!files.ReadsAhead()) RecordProperty("note", "io_uring refused here: files were read one by one");
#endif
  // Two walks from one sequence: the first left after three files, the second over all of them.
  files.Begin(folder, names.data() + 30, 15);
  for (int i = 30; i < 33; ++i) {
    std::string_view bytes;
    EXPECT_EQ(files.Next(bytes), readable[i]) << names[i];
  }
  files.Begin(folder, names.data(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string_view bytes;
    ASSERT_EQ(files.Next(bytes), readable[i]) << names[i];
    if (readable[i]) {
      EXPECT_TRUE(bytes == expected[i]) << names[i] << ": " << bytes.size() << " bytes";
    }
  }
}

}  // namespace
