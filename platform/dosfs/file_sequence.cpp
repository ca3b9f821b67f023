#include "platform/dosfs/dosfs.h"

#if defined(__linux__)
#include <fcntl.h>

#include <cstdint>
#include <new>

#include "platform/dosfs/io_ring.h"
#endif

namespace dosfs {

#if defined(__linux__)
namespace {

// Files opened and read by one system call, and the bytes read of each: nearly every message
// file is smaller than a slot; a larger one is read again on its own (as is any file whose open
// or read the batch did not do cleanly, so that errors mean what they mean file by file).
constexpr unsigned kBatchFiles = 16;
constexpr std::size_t kSlotSize = 64 * 1024;
constexpr std::align_val_t kPageAlignment{4096};

}  // namespace

// A batch is kBatchFiles pairs of requests, each file opened into its own fixed file slot (which
// closes the file the slot held) and, linked to it, read into its own buffer slot, which begins
// at a page boundary. Every request of a batch has completed before any of its files is handed
// out, so none is in flight while the caller reads the bytes.
struct FileSequence::Batches {
  Batches() : slots(static_cast<char*>(::operator new(kBatchFiles* kSlotSize, kPageAlignment, std::nothrow))) {}
  ~Batches() {
    // After a failed wait the kernel may still write into the slots: they are then kept.
    if (!abandoned) ::operator delete(slots, kPageAlignment);
  }

  // Opens and reads `names[0, count)` (count <= kBatchFiles) of the directory `directory`.
  // False when the ring failed; it is closed then.
  bool Fill(int directory, const std::string* names, std::size_t count) {
    for (unsigned slot = 0; slot < count; ++slot) {
      io_uring_sqe& open = ring.Entry();
      open.opcode = IORING_OP_OPENAT;
      open.fd = directory;
      open.addr = reinterpret_cast<std::uintptr_t>(names[slot].c_str());
      // A fixed slot takes no O_CLOEXEC: it is no descriptor. Without waiting, as every open.
      open.open_flags = O_RDONLY | O_NONBLOCK;
      open.file_index = slot + 1;
      open.flags = IOSQE_IO_LINK;  // a failed open cancels the read
      open.user_data = 2 * slot;
      io_uring_sqe& read = ring.Entry();
      read.opcode = IORING_OP_READ;
      read.fd = static_cast<int>(slot);
      read.flags = IOSQE_FIXED_FILE;
      read.addr = reinterpret_cast<std::uintptr_t>(slots + slot * kSlotSize);
      read.len = kSlotSize;
      read.off = 0;
      read.user_data = 2 * slot + 1;
    }
    if (!ring.SubmitAndWait(static_cast<unsigned>(2 * count))) {
      abandoned = true;
      return false;
    }
    io_uring_cqe done;
    while (ring.TakeCompletion(done)) {
      int* const results = done.user_data % 2 ? reads : opens;
      results[done.user_data / 2] = done.res;
    }
    filled = count;
    return true;
  }

  // File `index` of the walk `names[0, count)`, reading the batch from it on first when the
  // batch does not hold it. True with the whole file in `bytes` when it was read cleanly; false
  // when it must be read again on its own, whose answer holds: an open or a read refused (a
  // directory, a name that is gone), a file larger than its slot, or a ring that failed.
  bool Take(int directory, const std::string* names, std::size_t count, std::size_t index, std::string_view& bytes) {
    if (index - first >= filled) {
      first = index;
      filled = 0;
      if (!Fill(directory, names + index, count - index < kBatchFiles ? count - index : kBatchFiles)) return false;
    }
    const std::size_t slot = index - first;
    const int got = reads[slot];
    if (opens[slot] < 0 || got < 0 || static_cast<std::size_t>(got) == kSlotSize) return false;
    bytes = std::string_view(slots + slot * kSlotSize, static_cast<std::size_t>(got));
    return true;
  }

  IoRing ring;
  char* const slots;
  bool abandoned = false;
  std::size_t first = 0;   // the walk's index of the file in slot 0
  std::size_t filled = 0;  // files in the batch
  int opens[kBatchFiles];  // each file's open: a slot number, or minus the error
  int reads[kBatchFiles];  // its read: the bytes read, or minus the error
};

FileSequence::FileSequence() {
  // Short of memory or of a ring, the files are read one by one.
  batches_.reset(new (std::nothrow) Batches);
  if (batches_ && (!batches_->slots || !batches_->ring.Open(2 * kBatchFiles, kBatchFiles))) batches_.reset();
}
#else
// Files are read one by one: there is no read-ahead.
struct FileSequence::Batches {};

FileSequence::FileSequence() = default;
#endif

FileSequence::~FileSequence() = default;

bool FileSequence::ReadsAhead() const {
#if defined(__linux__)
  return batches_ && batches_->ring.IsOpen();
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
  if (ReadsAhead() && folder_->folder_ >= 0 && batches_->Take(folder_->folder_, names_, count_, index, bytes))
    return true;
#endif
  failure_ = folder_->ReadWholeFile(names_[index], bytes_, *rule_);
  bytes = std::string_view(bytes_.Data(), bytes_.Size());
  return !failure_.Failed() || failure_.kind == ReadFailure::Kind::TooLarge;
}

}  // namespace dosfs
