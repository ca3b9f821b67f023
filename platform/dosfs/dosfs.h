// DOS-style file services for the portable core: directory check and change, the "*.*"
// enumeration of normal files, and opening a file named by a DOS-style path.
//
// On Windows these are the real calls. On POSIX they emulate DOS semantics: path components are
// matched without regard to case, a trailing dot of a component is ignored ("NEWS." names the
// directory NEWS), names that begin with a dot count as hidden, and directories are never listed.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dosfs/owned.h"

namespace dosfs {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// The path as the host file system names it: unchanged on Windows; on POSIX each existing
// component is matched case-insensitively and a trailing dot dropped. Components that cannot be
// matched are kept as written, so opening the result fails as it would on DOS.
std::string NativePath(const std::string& path);

bool IsDirectory(const std::string& path);

#ifdef _WIN32
// Whether `path` (wide, as std::filesystem spells it) is a symbolic link or a junction: any
// reparse point. The C++ library's symlink_status does not tell them apart there.
bool IsLink(const std::wstring& path);
#endif

#ifndef _WIN32
// Runs `open` (a call that gives a descriptor, or -1 with errno set) again while the process or
// the system is short of descriptors, as every open of the file services does.
int OpenWaitingForDescriptors(const std::function<int()>& open);
#endif

// Makes `path` the process's current directory (drive included on Windows).
bool ChangeDirectory(const std::string& path);

// Why a directory or a file could not be read. `error` is an errno value on both platforms
// (the Win32 half maps its codes onto them).
struct ReadFailure {
  enum class Kind {
    None,
    Gone,            // the file was listed but is no longer there
    CannotOpen,      // it is there and cannot be opened (or the directory cannot be listed)
    CannotRead,      // a read failed after the open
    NotRegularFile,  // a FIFO, a device, a socket, a directory: never read
    TooLarge,        // larger than the reader's limit: only the limit's bytes were read
  };
  Kind kind = Kind::None;
  int error = 0;           // errno for CannotOpen and CannotRead
  std::uint64_t size = 0;  // the file's size, for TooLarge

  bool Failed() const { return kind != Kind::None; }
  // "Permission denied", "not a regular file", "larger than 982970 bytes" ...: the reason as
  // one line's end; `limit` is the reader's for TooLarge.
  std::string Reason(std::uint64_t limit = 0) const;
};

// What every whole-file read takes: only a regular file is read (it is opened without waiting,
// so a FIFO or a device never blocks, and then checked); reads go on until the system says the
// file ends, so a short read is never taken for its end; a failed read is a failure, never the
// end. Once its head (its first kHeadBytes, or all of a shorter file) is in: with `signature`,
// a file whose head does not begin with it is read no further (it is not a file of that kind);
// with `extent`, the file is read no further than the bytes `extent` says the head's format
// needs (UINT64_MAX: all). A file larger than `limit` is read up to `limit` bytes and comes back
// with TooLarge (its bytes so far kept). Short of descriptors, the open waits for one a while
// before it gives up.
struct ReadRule {
  static constexpr std::size_t kHeadBytes = 64 * 1024;
  std::string_view signature;
  std::uint64_t limit = UINT64_MAX;
  std::uint64_t (*extent)(std::string_view head) = nullptr;
};

// Calls `visit` with the name (no directory) of every normal file in `directory`, in the
// platform's enumeration order: what "directory\*.*" finds with normal attributes, so no
// directories, hidden or system files. A directory that cannot be opened or whose listing fails
// midway returns CannotOpen with the error (the names listed before a failure are visited).
// Short of descriptors, it waits for one a while before it gives up.
ReadFailure ForEachFile(const std::string& directory, const std::function<void(const std::string&)>& visit);

// How many threads that each hold `perThread` descriptors may start beside what the process
// already has open, keeping a few for the run's own files; at least 1, at most `wanted`.
int ThreadsForDescriptors(int wanted, int perThread);

// What one listing tells of a file without opening it: its size and its last-write and change
// times, in the system's own units (nanoseconds since 1970 on POSIX, where the change time is the
// inode's ctime; 100-nanosecond steps since 1601 on Windows, the listing's ChangeTime).
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t writeTime = 0;
  std::int64_t changeTime = 0;
  bool operator==(const FileStamp& other) const {
    return size == other.size && writeTime == other.writeTime && changeTime == other.changeTime;
  }
};

struct ListedFile {
  std::string name;
  FileStamp stamp;
};

// The time now in the units of FileStamp, and how many of them make a second.
std::int64_t StampNow();
#ifdef _WIN32
inline constexpr std::int64_t kStampTicksPerSecond = 10000000;
#else
inline constexpr std::int64_t kStampTicksPerSecond = 1000000000;
#endif

// The files ForEachFile visits, in the same order, each with its stamp (all zero for a file gone
// since the listing), and ForEachFile's failure. On Windows the listing itself holds the stamps and
// costs what ForEachFile costs; on POSIX each file takes a stat of its own, which several threads
// may share out through FileReader::Stamp.
#ifdef _WIN32
inline constexpr bool kListingHoldsStamps = true;
#else
inline constexpr bool kListingHoldsStamps = false;
#endif
ReadFailure ListFiles(const std::string& directory, std::vector<ListedFile>& files);

// The stamp of the file at `path`; false when there is none.
bool StampOf(const std::string& path, FileStamp& stamp);

// `path` made absolute and without "." or ".." steps; as given when that fails.
std::string AbsolutePath(const std::string& path);

// Makes `path` and every missing directory above it; true when it is a directory afterwards.
bool MakeDirectories(const std::string& path);
// Puts the file `from` in the place of `to`, replacing it, in one step.
bool RenameOver(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);

// A file written piece by piece at places its writers hand out, from several threads at once
// (POSIX pwrite; on Windows WriteFile at an offset): the writes share no file position, so each
// thread writes its piece when it is ready (the file system may still take them one at a time).
// On Linux the file's blocks are reserved ahead of the writes, 64 MiB at a time beyond its end,
// and what is left of them released at the close: the file system then allocates them in large
// runs, not block by block as the writes come (300 MiB written by one thread took a fifth less
// time; the first search, which writes the pack, 0.96 of its time without).
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates `path` empty (replacing a file of that name); false when it cannot be.
  bool Create(const std::string& path);
  explicit operator bool() const { return static_cast<bool>(file_); }
  // Writes all of `bytes` at `offset`; false when they could not all be written (a full disk,
  // a size limit). May be called on several threads at once.
  bool WriteAt(std::uint64_t offset, std::string_view bytes) const;
  // False when the close reports a failed write.
  bool Close();

 private:
#ifdef _WIN32
  OwnedHandle file_;
#else
  OwnedDescriptor file_;
#endif
#if defined(__linux__)
  void Reserve(std::uint64_t end) const;
  mutable std::mutex reserving_;
  mutable std::atomic<std::uint64_t> reserved_{0};  // the end of the blocks reserved
  mutable std::atomic<bool> reserves_{true};        // false once the file system refused
#endif
};

// A file mapped read-only into memory: its pages come from the system's file cache and count as
// no private memory of the process. An empty file maps as no bytes.
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // False when the file cannot be opened or mapped; the mapping held before is released first.
  bool Open(const std::string& path);
  void Close();
  const char* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  // Copies [offset, offset + count) of the file into `to`, leaving none of its pages in the
  // process's memory; false when the file holds those bytes no longer (cut short since it was
  // mapped) or cannot be read. On POSIX a read from the file, which costs neither a fault per page
  // nor its release, nor the page tables' locks that threads touching one mapping contend for.
  bool Read(std::size_t offset, std::size_t count, char* to) const;

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
#ifdef _WIN32
  // The pages wholly inside [offset, offset + count) leave the process's working set; a later
  // read brings them back from the file cache.
  void Release(std::size_t offset, std::size_t count) const;
  void* mapping_ = nullptr;
#else
  OwnedDescriptor file_;    // kept open for Read
#endif
};

#ifdef _WIN32
// Windows lets no one cut a mapped file short: the view's bytes are copied and let go.
inline bool MappedFile::Read(std::size_t offset, std::size_t count, char* to) const {
  if (offset > size_ || count > size_ - offset) return false;
  std::memcpy(to, data_ + offset, count);
  Release(offset, count);
  return true;
}
#endif

// The bytes of one whole file, in storage that begins at a page boundary and is kept from file
// to file: it grows as needed and is never shrunk, so one buffer serves many files. The kernel
// copies file data into a page-aligned address markedly faster than into the 16-byte offset at
// which the heap places large blocks.
class FileBytes {
 public:
  FileBytes() = default;
  ~FileBytes();
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  const char* Data() const { return data_; }
  std::size_t Size() const { return size_; }

  // For the readers: Clear, then as often as needed Room (free space after the bytes held, at
  // least one byte, or null when the memory cannot be had: the storage doubles when full, or
  // grows to `expected` + 1 bytes when that is more) and Added with what was written there.
  void Clear() { size_ = 0; }
  char* Room(std::size_t& room, std::size_t expected = 0);
  void Added(std::size_t count) { size_ += count; }
  // Keeps only the first `count` bytes.
  void Cut(std::size_t count) { size_ = count < size_ ? count : size_; }

 private:
  char* data_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

// Reads whole files of one directory by their names: the directory is opened once and every file
// relative to it (POSIX openat; on Windows NtCreateFile with the directory's handle as its root,
// which under Wine costs markedly less than CreateFile by the full path), so no file's path is
// looked up from the root again. Reading changes nothing in the reader (each read opens, reads
// and closes a file of its own), so one reader may serve several threads at once, as the
// parallel search shares a folder's reader among its workers.
class FileReader {
 public:
  // `nativeDirectory`: a path NativePath has resolved (or "" for the current directory).
  explicit FileReader(const std::string& nativeDirectory);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // The file `name` of the directory (a name from its listing, or a relative path) into `bytes`,
  // as dosfs::ReadWholeFile. Costs one open, one fstat, one read per buffer-full and one close.
  ReadFailure ReadWholeFile(const std::string& name, FileBytes& bytes, const ReadRule& rule) const;
  // The stamp of the file `name` of the directory, without opening it; false when it is none.
  bool Stamp(const std::string& name, FileStamp& stamp) const;

 private:
  friend class FileSequence;

  std::string prefix_;  // the directory and a separator, for opening by path
#ifdef _WIN32
  OwnedHandle folder_;  // the directory's handle, or none to open by path
#else
  OwnedDescriptor folder_;  // the directory's descriptor, or none to open by path
#endif
};

// The files of one directory read whole, one after another in a given order, as a search walks
// them. A message file is a few KiB, so reading one costs mostly its open, read and close, not
// its bytes; on Linux the sequence therefore opens and reads sixteen files ahead with one system
// call (io_uring through liburing, linked statically: the programs need no liburing to run).
// bench/run.sh's "batched floor / floor" (50,000 files of 300 MB, page cache warm, two CPUs,
// load 3 to 7) measured that reading at 0.79 (0.55-1.05) of the time of an open, a read and a
// close per file. Elsewhere, and where the kernel refuses io_uring, each file is read when it is
// asked for. The results are the same either way. One sequence serves one thread and keeps its
// storage from walk to walk.
class FileSequence {
 public:
  FileSequence();
  ~FileSequence();
  FileSequence(const FileSequence&) = delete;
  FileSequence& operator=(const FileSequence&) = delete;

  // Begins a walk of `names[0, count)`, files of the directory that `folder` reads (names as
  // FileReader::ReadWholeFile takes them) by `rule`; `folder`, `names` and `rule` must outlive
  // the walk. Files may be read up to a few ahead of the one asked for.
  void Begin(const FileReader& folder, const std::string* names, std::size_t count, const ReadRule& rule);
  // The next file of the walk (at most `count` calls): false when it cannot be read whole, with
  // the reason in Failure() (as FileReader::ReadWholeFile gives it); otherwise `bytes` holds the
  // whole file until the next call. A file cut at the message limit comes with its bytes, and
  // with Failure() TooLarge all the same.
  bool Next(std::string_view& bytes);
  const ReadFailure& Failure() const { return failure_; }
  // Whether files are read ahead through the system's batches.
  bool ReadsAhead() const;

 private:
  struct Batches;  // the read-ahead, where the system has it

  const FileReader* folder_ = nullptr;
  const std::string* names_ = nullptr;
  std::size_t count_ = 0;
  const ReadRule* rule_ = nullptr;
  std::size_t next_ = 0;  // the next name to hand out
  FileBytes bytes_;       // a file read on its own, or one larger than a read-ahead slot
  ReadFailure failure_;   // of the last Next
  std::unique_ptr<Batches> batches_;
};

// The whole file at `nativePath` (a path NativePath has resolved, or one from a listing), by
// `rule`; a failure says why. On failure `bytes` holds what was read before it.
ReadFailure ReadWholeFile(const std::string& nativePath, FileBytes& bytes, const ReadRule& rule);

}  // namespace dosfs
