// A minimal io_uring for one thread, set up by the raw system calls (no library): a submission
// ring, a completion ring and a table of fixed file slots. Linux only; used by FileSequence.
#pragma once

#include <linux/io_uring.h>

#include <cstddef>

namespace dosfs {

class IoRing {
 public:
  IoRing() = default;
  ~IoRing();
  IoRing(const IoRing&) = delete;
  IoRing& operator=(const IoRing&) = delete;

  // Sets up a ring of `entries` submissions with `fileSlots` empty fixed file slots. False when
  // the kernel has no io_uring, refuses it (a sandbox, a sysctl) or lacks fixed file slots; the
  // ring is then unusable and its owner reads another way.
  bool Open(unsigned entries, unsigned fileSlots);
  bool IsOpen() const { return ring_ >= 0; }

  // The next free submission entry, zeroed; at most `entries` between two Submit calls.
  io_uring_sqe& Entry();
  // Submits the entries taken since the last call and waits until `completions` have arrived
  // (all of them, also those of earlier calls that were not yet taken). False only when the
  // kernel failed the call itself: the ring is then closed, and requests may still be in flight
  // (their buffers must stay valid for the life of the process).
  bool SubmitAndWait(unsigned completions);
  // The oldest completion that arrived, into `completion`; false when none is waiting.
  bool TakeCompletion(io_uring_cqe& completion);

 private:
  void Close();

  int ring_ = -1;
  void* rings_ = nullptr;  // the submission and completion rings, one mapping
  std::size_t ringsSize_ = 0;
  io_uring_sqe* entries_ = nullptr;
  std::size_t entriesSize_ = 0;
  unsigned* sqTail_ = nullptr;
  unsigned sqMask_ = 0;
  unsigned* cqHead_ = nullptr;
  const unsigned* cqTail_ = nullptr;
  unsigned cqMask_ = 0;
  const io_uring_cqe* completions_ = nullptr;
  unsigned taken_ = 0;  // entries filled since the last submission
};

}  // namespace dosfs
