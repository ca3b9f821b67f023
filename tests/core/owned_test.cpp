#include "platform/dosfs/owned.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "tests/core/test_support.h"

namespace {

// Handles are small numbers; each close is noted in `closed` ("3 5 ").
std::string closed;
struct NotingCloser {
  using Handle = int;
  static Handle Invalid() { return -1; }
  static bool IsValid(Handle handle) { return handle >= 0; }
  static bool Close(Handle handle) {
    closed += std::to_string(handle) + " ";
    return handle != 13;  // the one handle whose close fails
  }
};
using Noted = dosfs::Owned<NotingCloser>;

// Each case works with owners of handles 1, 2 and 13; `closed` lists the closes it made, in
// order, after every owner is gone.
struct OwnerCase {
  const char* what;
  void (*run)();
  const char* closes;
};

const OwnerCase kOwnerCases[] = {
    {"an owner closes its handle when it goes; an empty one closes nothing",
     [] {
       const Noted none;
       const Noted one(1);
     },
     "1 "},
    {"a move hands the handle on: it is closed once, by the last owner",
     [] {
       Noted one(1);
       const Noted moved(std::move(one));
       EXPECT_FALSE(one);
       EXPECT_EQ(moved.Get(), 1);
     },
     "1 "},
    {"a move assignment closes the handle it replaces first",
     [] {
       Noted one(1);
       Noted two(2);
       two = std::move(one);
       closed += "| ";
     },
     "2 | 1 "},
    {"a released handle is the caller's: the owner no longer closes it",
     [] {
       Noted one(1);
       EXPECT_EQ(one.Release(), 1);
       EXPECT_FALSE(one);
     },
     ""},
    {"Close closes once and says whether the system closed cleanly",
     [] {
       Noted one(1);
       Noted failing(13);
       EXPECT_TRUE(one.Close());
       EXPECT_TRUE(one.Close()) << "nothing left to close";
       EXPECT_FALSE(failing.Close());
       EXPECT_FALSE(failing);
     },
     "1 13 "},
};

TEST(OwnedTest, EachHandleIsClosedExactlyOnceByItsLastOwner) {
  for (const OwnerCase& c : kOwnerCases) {
    closed.clear();
    c.run();
    EXPECT_EQ(closed, c.closes) << c.what;
  }
}

// The system's own closers: a descriptor is closed when its owner goes, and a stream whose
// buffered bytes cannot be written says so at its close.
TEST(OwnedTest, TheSystemClosersCloseAndReportAFailedClose) {
  testsupport::ScratchDirectory scratch;
  const std::string path = scratch.Write("file", "bytes");
  int descriptor;
  {
    const dosfs::OwnedDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(file);
    descriptor = file.Get();
    EXPECT_NE(fcntl(descriptor, F_GETFD), -1);
  }
  EXPECT_EQ(fcntl(descriptor, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);

  EXPECT_FALSE(dosfs::OwnedDescriptor(open(scratch.Path("missing").c_str(), O_RDONLY)));
  EXPECT_FALSE(dosfs::OwnedListing(opendir(scratch.Path("missing").c_str())));
  EXPECT_TRUE(dosfs::OwnedListing(opendir(scratch.Root().c_str())));

  dosfs::OwnedStream full(std::fopen("/dev/full", "w"));
  ASSERT_TRUE(full);
  ASSERT_GE(std::fputs("lost", full.Get()), 0) << "buffered, not yet written";
  EXPECT_FALSE(full.Close()) << "the flush at the close fails on a full device";
}

}  // namespace
