#include "platform/dosfs/io_ring.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dosfs {
namespace {

template <typename T>
T* At(void* base, unsigned offset) {
  return reinterpret_cast<T*>(static_cast<char*>(base) + offset);
}

}  // namespace

IoRing::~IoRing() { Close(); }

void IoRing::Close() {
  if (entries_) munmap(entries_, entriesSize_);
  if (rings_) munmap(rings_, ringsSize_);
  if (ring_ >= 0) close(ring_);
  entries_ = nullptr;
  rings_ = nullptr;
  ring_ = -1;
}

bool IoRing::Open(unsigned entries, unsigned fileSlots) {
  io_uring_params params;
  std::memset(&params, 0, sizeof params);
  const int ring = static_cast<int>(syscall(__NR_io_uring_setup, entries, &params));
  if (ring < 0) return false;
  // Kernels from 5.4 on map both rings at once; the completion ring's own mapping is older
  // than the fixed file slots this needs, so such a kernel is refused below anyway.
  if (!(params.features & IORING_FEAT_SINGLE_MMAP)) {
    close(ring);
    return false;
  }
  ring_ = ring;
  ringsSize_ = std::max<std::size_t>(params.sq_off.array + params.sq_entries * sizeof(unsigned),
                                     params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe));
  void* rings = mmap(nullptr, ringsSize_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring, IORING_OFF_SQ_RING);
  entriesSize_ = params.sq_entries * sizeof(io_uring_sqe);
  void* entryMap =
      mmap(nullptr, entriesSize_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring, IORING_OFF_SQES);
  rings_ = rings == MAP_FAILED ? nullptr : rings;
  entries_ = entryMap == MAP_FAILED ? nullptr : static_cast<io_uring_sqe*>(entryMap);
  io_uring_rsrc_register slots;
  std::memset(&slots, 0, sizeof slots);
  slots.nr = fileSlots;
  slots.flags = IORING_RSRC_REGISTER_SPARSE;
  if (!rings_ || !entries_ || syscall(__NR_io_uring_register, ring, IORING_REGISTER_FILES2, &slots, sizeof slots) < 0) {
    Close();
    return false;
  }
  sqTail_ = At<unsigned>(rings_, params.sq_off.tail);
  sqMask_ = *At<unsigned>(rings_, params.sq_off.ring_mask);
  // The submission ring names entries by index; entry i always sits at place i.
  unsigned* order = At<unsigned>(rings_, params.sq_off.array);
  for (unsigned i = 0; i < params.sq_entries; ++i) order[i] = i;
  cqHead_ = At<unsigned>(rings_, params.cq_off.head);
  cqTail_ = At<unsigned>(rings_, params.cq_off.tail);
  cqMask_ = *At<unsigned>(rings_, params.cq_off.ring_mask);
  completions_ = At<io_uring_cqe>(rings_, params.cq_off.cqes);
  return true;
}

io_uring_sqe& IoRing::Entry() {
  const unsigned tail = __atomic_load_n(sqTail_, __ATOMIC_RELAXED) + taken_++;
  io_uring_sqe& entry = entries_[tail & sqMask_];
  std::memset(&entry, 0, sizeof entry);
  return entry;
}

bool IoRing::SubmitAndWait(unsigned completions) {
  // The entries are written before the kernel may see the new tail.
  __atomic_store_n(sqTail_, __atomic_load_n(sqTail_, __ATOMIC_RELAXED) + taken_, __ATOMIC_RELEASE);
  unsigned toSubmit = taken_;
  taken_ = 0;
  for (;;) {
    const unsigned waiting = __atomic_load_n(cqTail_, __ATOMIC_ACQUIRE) - *cqHead_;
    if (toSubmit == 0 && waiting >= completions) return true;
    // The kernel waits until the completion ring holds `completions`, those waiting included.
    const long done = syscall(__NR_io_uring_enter, ring_, toSubmit, completions, IORING_ENTER_GETEVENTS, nullptr, 0);
    if (done < 0) {
      // A signal cut the wait short, or the kernel was short of memory for a moment.
      if (errno == EINTR || errno == EAGAIN || errno == EBUSY) continue;
      Close();
      return false;
    }
    toSubmit -= std::min(toSubmit, static_cast<unsigned>(done));
  }
}

bool IoRing::TakeCompletion(io_uring_cqe& completion) {
  const unsigned head = *cqHead_;
  if (head == __atomic_load_n(cqTail_, __ATOMIC_ACQUIRE)) return false;
  completion = completions_[head & cqMask_];
  // The entry is copied out before the kernel may reuse its place.
  __atomic_store_n(cqHead_, head + 1, __ATOMIC_RELEASE);
  return true;
}

}  // namespace dosfs
