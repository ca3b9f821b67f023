#include "platform/dosfs/dosfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#endif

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
  dosfs::FileBytes bytes;
  EXPECT_FALSE(dosfs::ReadWholeFile(dosfs::NativePath(scratch_.Path("CAB/NEWS./MSG1")), bytes, {}).Failed());
  EXPECT_EQ(std::string_view(bytes.Data(), bytes.Size()), "a");
  EXPECT_EQ(dosfs::ReadWholeFile(dosfs::NativePath(scratch_.Path("CAB/OLDS./MSG1")), bytes, {}).kind,
            dosfs::ReadFailure::Kind::Gone);
  EXPECT_EQ(dosfs::ReadWholeFile(dosfs::NativePath(scratch_.Path("CAB/NEWS.")), bytes, {}).kind,
            dosfs::ReadFailure::Kind::NotRegularFile)
      << "a directory is not a file to read";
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
  ASSERT_FALSE(
      dosfs::ForEachFile(scratch_.Path("CAB/NEWS."), [&](const std::string& name) { names.push_back(name); }).Failed());
  EXPECT_EQ(names, std::vector<std::string>{"msg1"});
  const dosfs::ReadFailure missing = dosfs::ForEachFile(scratch_.Path("CAB/MISSING"), [](const std::string&) {});
  EXPECT_EQ(missing.kind, dosfs::ReadFailure::Kind::CannotOpen);
  EXPECT_EQ(missing.error, ENOENT);
}

// A folder of files whose sizes fall on every side of the read-ahead's slots and batches, and
// names that cannot be read as files (one no file has, a directory).
class FileSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::size_t sizes[] = {0, 1, 4095, 4096, 65535, 65536, 65537, 200000};
    for (int i = 0; i < 45; ++i) {
      const std::string name = "file" + std::to_string(i);
      names_.push_back(name);
      if (i % 11 == 5) {
        if (i % 2) std::filesystem::create_directories(scratch_.Root() / "Folder" / name);
        expected_.emplace_back();
        readable_.push_back(false);
        continue;
      }
      std::string bytes(sizes[i % std::size(sizes)], '\0');
      for (std::size_t b = 0; b < bytes.size(); ++b)
        bytes[b] = static_cast<char>((b * 7 + static_cast<std::size_t>(i)) % 251);
      scratch_.Write("Folder/" + name, bytes);
      expected_.push_back(bytes);
      readable_.push_back(true);
    }
  }

  // Two walks from one sequence, the first left after three files, the second over every file:
  // each file must come whole and in order, and exactly the unreadable names be refused.
  // Returns what went wrong first, or "".
  std::string WalkMismatch(dosfs::FileSequence& files) const {
    const dosfs::FileReader folder(scratch_.Path("Folder"));
    files.Begin(folder, names_.data() + 30, 15, rule_);
    for (std::size_t i = 30; i < 33; ++i) {
      std::string_view bytes;
      if (files.Next(bytes) != readable_[i]) return names_[i] + " in the walk left halfway";
    }
    files.Begin(folder, names_.data(), names_.size(), rule_);
    for (std::size_t i = 0; i < names_.size(); ++i) {
      std::string_view bytes;
      if (files.Next(bytes) != readable_[i]) return names_[i] + (readable_[i] ? " refused" : " read");
      if (readable_[i] && bytes != expected_[i]) return names_[i] + ": " + std::to_string(bytes.size()) + " bytes";
    }
    return "";
  }

#if defined(__linux__)
  // In a child process: refuses io_uring_setup with ENOSYS by a seccomp filter, then walks.
  // Exits 0 when the files were read one by one and all came as they should.
  int WalkWithoutIoUring() const {
    sock_filter refuseRing[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {static_cast<unsigned short>(std::size(refuseRing)), refuseRing};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
      std::fprintf(stderr, "the filter could not be set\n");
      return 2;
    }
    dosfs::FileSequence files;
    const std::string mismatch = files.ReadsAhead() ? "read ahead all the same" : WalkMismatch(files);
    std::fprintf(stderr, "%s\n", mismatch.c_str());
    return mismatch.empty() ? 0 : 1;
  }
#endif

  testsupport::ScratchDirectory scratch_;
  std::vector<std::string> names_;
  const dosfs::ReadRule rule_{};
  std::vector<std::string> expected_;  // "" also for a name that must be refused
  std::vector<bool> readable_;
};

TEST_F(FileSequenceTest, EveryFileComesWholeInOrderAndUnreadableNamesAreRefused) {
  dosfs::FileSequence files;
#if defined(__linux__)
  if (!files.ReadsAhead()) RecordProperty("note", "io_uring refused here: files were read one by one");
#endif
  EXPECT_EQ(WalkMismatch(files), "");
}

// Reading changes nothing in a reader: threads that share one, each with a sequence of its own
// as the parallel search's workers have, all get every file whole, walk after walk.
TEST_F(FileSequenceTest, ThreadsSharingOneReaderEachGetEveryFileWhole) {
  const dosfs::FileReader folder(scratch_.Path("Folder"));
  std::vector<std::string> mismatches(4);
  std::vector<std::thread> threads;
  for (std::string& mismatch : mismatches) {
    threads.emplace_back([&] {
      dosfs::FileSequence files;
      for (int walk = 0; walk < 5 && mismatch.empty(); ++walk) {
        files.Begin(folder, names_.data(), names_.size(), rule_);
        for (std::size_t i = 0; i < names_.size() && mismatch.empty(); ++i) {
          std::string_view bytes;
          if (files.Next(bytes) != readable_[i] || (readable_[i] && bytes != expected_[i])) mismatch = names_[i];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<std::string>(mismatches.size()));
}

#if defined(__linux__)
// Where the kernel refuses io_uring (a sandbox's seccomp filter, the io_uring_disabled sysctl),
// the files are read one by one with the same results. The refusal is made in a child process
// by a seccomp filter.
TEST_F(FileSequenceTest, WithoutIoUringFilesAreReadOneByOneAlike) {
  EXPECT_EXIT(std::exit(WalkWithoutIoUring()), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
