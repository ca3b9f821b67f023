// The folders' listings taken ahead of the walk: each as dosfs::ListFiles gives it when its turn
// comes, however many threads list, and a relative directory only once its turn has come.
#include "search/folder_listings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/dosfs/dosfs.h"
#include "tests/core/test_support.h"

namespace {

std::vector<std::string> Names(const std::vector<dosfs::ListedFile>& files) {
  std::vector<std::string> names;
  for (const dosfs::ListedFile& file : files) names.push_back(file.name);
  return names;
}

class FolderListingsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (int folder = 0; folder < 12; ++folder)
      for (int file = 0; file <= folder; ++file)
        scratch_.Write("F" + std::to_string(folder) + "/M" + std::to_string(file) + ".MSG", std::string(file, 'x'));
    std::filesystem::create_directories(scratch_.Path("EMPTY"));
  }
  testsupport::ScratchDirectory scratch_;
};

TEST_F(FolderListingsTest, EachFolderAsListFilesGivesIt) {
  std::vector<std::string> directories;
  for (int folder = 0; folder < 12; ++folder) directories.push_back(scratch_.Path("F" + std::to_string(folder)));
  directories.insert(directories.begin() + 3, scratch_.Path("EMPTY"));
  directories.insert(directories.begin() + 5, scratch_.Path("MISSING"));
  for (int threads : {0, 1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    search::FolderListings listings(directories, threads);
    for (std::size_t i = 0; i < directories.size(); ++i) {
      const std::int64_t before = dosfs::StampNow();
      std::vector<dosfs::ListedFile> expected, files{{"stale", {}}};
      const dosfs::ReadFailure expectedFailure = dosfs::ListFiles(directories[i], expected);
      std::int64_t listedAt = 0;
      const dosfs::ReadFailure failure = listings.Take(i, files, listedAt);
      EXPECT_EQ(failure.kind, expectedFailure.kind) << directories[i];
      EXPECT_EQ(Names(files), Names(expected)) << directories[i];
      for (std::size_t f = 0; f < files.size() && f < expected.size(); ++f)
        EXPECT_TRUE(files[f].stamp == expected[f].stamp) << directories[i] << " " << files[f].name;
      // Taken before the listing: no later than the moment it was asked for.
      EXPECT_GT(listedAt, 0);
      EXPECT_LE(listedAt, dosfs::StampNow());
      if (threads == 0) {
        EXPECT_GE(listedAt, before);
      }
    }
  }
  // A run that stops after its first folder leaves the rest unlisted, and ends.
  search::FolderListings stopped(directories, 3);
  std::vector<dosfs::ListedFile> files;
  std::int64_t listedAt = 0;
  EXPECT_FALSE(stopped.Take(0, files, listedAt).Failed());
  EXPECT_EQ(files.size(), 1u);
}

// The window's run makes each folder directory current in turn: a relative directory names
// another folder then, so it is listed only when it is taken.
TEST_F(FolderListingsTest, ARelativeDirectoryIsListedWhenItsTurnComes) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(scratch_.Path("F0"));
  scratch_.Write("F0/SUB/EARLY.MSG", "");
  scratch_.Write("F1/SUB/TAKEN.MSG", "");
  search::FolderListings listings({scratch_.Path("F2"), "SUB", scratch_.Path("F3")}, 2);
  // Time for the threads to list what they may before the current directory changes.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::filesystem::current_path(scratch_.Path("F1"));
  std::vector<dosfs::ListedFile> files;
  std::int64_t listedAt = 0;
  EXPECT_EQ(listings.Take(0, files, listedAt).kind, dosfs::ReadFailure::Kind::None);
  EXPECT_EQ(files.size(), 3u);
  EXPECT_EQ(listings.Take(1, files, listedAt).kind, dosfs::ReadFailure::Kind::None);
  EXPECT_EQ(Names(files), std::vector<std::string>{"TAKEN.MSG"});
  EXPECT_EQ(listings.Take(2, files, listedAt).kind, dosfs::ReadFailure::Kind::None);
  EXPECT_EQ(files.size(), 4u);
  std::filesystem::current_path(before);
}

}  // namespace
