#include "platform/dosfs/dosfs.h"

#if defined(__linux__)
#include <fcntl.h>
#include <liburing.h>

#include <cerrno>
#include <new>
#endif

namespace dosfs {

#if defined(__linux__)
namespace {

// Files opened and read by one system call, and the bytes read of each: nearly every message
// file is smaller than a slot; a larger one is read again on its own (as is any file whose open
// or read the batch did not do cleanly, so that errors mean what they mean file by file).
constexpr unsigned kBatchFiles = 16;
constexpr std::size_t kSlotSize = 64 * 1024;
constexpr std::size_t kPageSize = 4096;
constexpr std::align_val_t kPageAlignment{kPageSize};

}  // namespace

// A batch is kBatchFiles pairs of requests on one io_uring (liburing, linked statically): each
// file opened into its own fixed file slot (which closes the file the slot held) and, linked to
// it, read into its own buffer slot, which begins at a page boundary. Every request of a batch
// has completed before any of its files is handed out, so none is in flight while the caller
// reads the bytes, and the ring's 2 * kBatchFiles entries always have room for the next batch.
struct FileSequence::Batches {
  Batches() : slots(static_cast<char*>(::operator new(kBatchFiles* kSlotSize, kPageAlignment, std::nothrow))) {
    // Short of memory for the slots, the files are read one by one.
    if (!slots) return;
    // Refused where the kernel has no io_uring or forbids it (a sandbox, a sysctl) or lacks
    // fixed file slots: the files are then read one by one.
    if (io_uring_queue_init(2 * kBatchFiles, &ring, 0) != 0) return;
    if (io_uring_register_files_sparse(&ring, kBatchFiles) != 0) {
      io_uring_queue_exit(&ring);
      return;
    }
    ready = true;
  }
  ~Batches() {
    if (ready || abandoned) io_uring_queue_exit(&ring);
    // After a failed wait the kernel may still write into the slots: they are then kept.
    if (!abandoned) ::operator delete(slots, kPageAlignment);
  }

  // Opens and reads `names[0, count)` (count <= kBatchFiles) of the directory `directory`.
  // False when the ring failed; it is not used again then.
  bool Fill(int directory, const std::string* names, std::size_t count) {
    for (unsigned slot = 0; slot < count; ++slot) {
      // A fixed slot takes no O_CLOEXEC: it is no descriptor. A failed open cancels the read.
      // Opened without waiting, as every file is: a FIFO's open would wait for a writer.
      io_uring_sqe* const opening = io_uring_get_sqe(&ring);
      io_uring_prep_openat_direct(opening, directory, names[slot].c_str(), O_RDONLY | O_NONBLOCK, 0, slot);
      io_uring_sqe_set_flags(opening, IOSQE_IO_LINK);
      io_uring_sqe_set_data64(opening, 2 * slot);
      io_uring_sqe* const reading = io_uring_get_sqe(&ring);
      io_uring_prep_read(reading, static_cast<int>(slot), slots + slot * kSlotSize, kSlotSize, 0);
      io_uring_sqe_set_flags(reading, IOSQE_FIXED_FILE);
      io_uring_sqe_set_data64(reading, 2 * slot + 1);
    }
    // A call returns once the requests are submitted, also when a signal cut its wait short:
    // it is made again until every completion has arrived.
    const unsigned completions = static_cast<unsigned>(2 * count);
    while (io_uring_cq_ready(&ring) < completions) {
      const int done = io_uring_submit_and_wait(&ring, completions);
      if (done < 0 && done != -EINTR && done != -EAGAIN && done != -EBUSY) {
        ready = false;
        abandoned = true;
        return false;
      }
    }
    unsigned head;
    io_uring_cqe* done;
    io_uring_for_each_cqe(&ring, head, done) {
      int* const results = done->user_data % 2 ? reads : opens;
      results[done->user_data / 2] = done->res;
    }
    io_uring_cq_advance(&ring, completions);
    filled = count;
    return true;
  }

  // File `index` of the walk `names[0, count)`, reading the batch from it on first when the
  // batch does not hold it. True with the whole file in `bytes` when it was read cleanly; false
  // when it must be read again on its own, whose answer holds: an open or a read refused (a
  // directory, a name that is gone), a file larger than its slot, a read that may have been cut
  // short, or a ring that failed. A read that an error cuts short mid-file ends where the page
  // cache stopped copying, at a page boundary, and must never pass for the whole file: a read
  // of a whole number of pages (the slot's size and an empty file among them) is read again by
  // the plain reader, whose loop goes on until read returns 0. A status request per file in the
  // batch, to hold each read against the file's size, made a search a third slower.
  bool Take(int directory, const std::string* names, std::size_t count, std::size_t index, std::string_view& bytes) {
    if (index - first >= filled) {
      first = index;
      filled = 0;
      if (!Fill(directory, names + index, count - index < kBatchFiles ? count - index : kBatchFiles)) return false;
    }
    const std::size_t slot = index - first;
    const int got = reads[slot];
    if (opens[slot] < 0 || got < 0 || static_cast<std::size_t>(got) % kPageSize == 0) return false;
    bytes = std::string_view(slots + slot * kSlotSize, static_cast<std::size_t>(got));
    return true;
  }

  io_uring ring;
  char* const slots;
  bool ready = false;      // the ring is set up and usable
  bool abandoned = false;  // the ring failed with requests perhaps in flight
  std::size_t first = 0;   // the walk's index of the file in slot 0
  std::size_t filled = 0;  // files in the batch
  int opens[kBatchFiles];  // each file's open: 0, or minus the error
  int reads[kBatchFiles];  // its read: the bytes read, or minus the error
};

FileSequence::FileSequence() {
  batches_.reset(new (std::nothrow) Batches);
  if (batches_ && !batches_->ready) batches_.reset();
}
#else
// Files are read one by one: there is no read-ahead.
struct FileSequence::Batches {};

FileSequence::FileSequence() = default;
#endif

FileSequence::~FileSequence() = default;

bool FileSequence::ReadsAhead() const {
#if defined(__linux__)
  return batches_ && batches_->ready;
#else
  return false;
#endif
}

void FileSequence::Begin(const FileReader& folder, const std::string* names, std::size_t count, const ReadRule& rule) {
  folder_ = &folder;
  names_ = names;
  count_ = count;
  rule_ = &rule;
  next_ = 0;
#if defined(__linux__)
  if (batches_) batches_->filled = 0;
#endif
}

bool FileSequence::Next(std::string_view& bytes) {
  const std::size_t index = next_++;
  failure_ = ReadFailure();
#if defined(__linux__)
  // A directory that could not be opened as one is read by path, file by file.
  if (ReadsAhead() && folder_->folder_ && batches_->Take(folder_->folder_.Get(), names_, count_, index, bytes))
    return true;
#endif
  failure_ = folder_->ReadWholeFile(names_[index], bytes_, *rule_);
  bytes = std::string_view(bytes_.Data(), bytes_.Size());
  return !failure_.Failed() || failure_.kind == ReadFailure::Kind::TooLarge;
}

}  // namespace dosfs
