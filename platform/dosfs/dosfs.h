// DOS-style file services for the portable core: directory check and change, the "*.*"
// enumeration of normal files, and opening a file named by a DOS-style path.
//
// On Windows these are the real calls. On POSIX they emulate DOS semantics: path components are
// matched without regard to case, a trailing dot of a component is ignored ("NEWS." names the
// directory NEWS), names that begin with a dot count as hidden, and directories are never listed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// Makes `path` the process's current directory (drive included on Windows).
bool ChangeDirectory(const std::string& path);

// Calls `visit` with the name (no directory) of every normal file in `directory`, in the
// platform's enumeration order: what "directory\*.*" finds with normal attributes, so no
// directories, hidden or system files. Returns false when the directory cannot be read.
bool ForEachFile(const std::string& directory, const std::function<void(const std::string&)>& visit);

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

// The files ForEachFile visits, in the same order, each with its stamp; false when the directory
// cannot be read (`files` is then empty). On Windows the listing itself holds the stamps and
// costs what ForEachFile costs; on POSIX each file takes a stat of its own, which several threads
// may share out through FileReader::Stamp.
#ifdef _WIN32
inline constexpr bool kListingHoldsStamps = true;
#else
inline constexpr bool kListingHoldsStamps = false;
#endif
bool ListFiles(const std::string& directory, std::vector<ListedFile>& files);

// The stamp of the file at `path`; false when there is none.
bool StampOf(const std::string& path, FileStamp& stamp);

// `path` made absolute and without "." or ".." steps; as given when that fails.
std::string AbsolutePath(const std::string& path);

// Makes `path` and every missing directory above it; true when it is a directory afterwards.
bool MakeDirectories(const std::string& path);
// Puts the file `from` in the place of `to`, replacing it, in one step.
bool RenameOver(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);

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
  // The pages wholly inside [offset, offset + count) leave the process's working set; a later
  // read brings them back from the file cache.
  void Release(std::size_t offset, std::size_t count) const;

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
#ifdef _WIN32
  void* mapping_ = nullptr;
#endif
};

// fopen(path, "rb") on the native path; nullptr when it cannot be opened.
std::FILE* OpenForReading(const std::string& path);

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
  // least one byte: the storage doubles when full) and Added with what was written there.
  void Clear() { size_ = 0; }
  char* Room(std::size_t& room);
  void Added(std::size_t count) { size_ += count; }

 private:
  char* data_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

// Reads whole files of one directory by their names: the directory is opened once and every file
// relative to it (POSIX openat; on Windows NtCreateFile with the directory's handle as its root,
// which under Wine costs markedly less than CreateFile by the full path), so no file's path is
// looked up from the root again. One reader serves one thread; readers of the same directory may work in
// parallel.
class FileReader {
 public:
  // `nativeDirectory`: a path NativePath has resolved (or "" for the current directory).
  explicit FileReader(const std::string& nativeDirectory);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // The file `name` of the directory (a name from its listing, or a relative path) into `bytes`.
  // False when it cannot be opened (a directory cannot). A read that fails midway ends the bytes
  // there, as if the file were cut short. Costs one open, one read per buffer-full and one close.
  bool ReadWholeFile(const std::string& name, FileBytes& bytes) const;
  // The stamp of the file `name` of the directory, without opening it; false when it is none.
  bool Stamp(const std::string& name, FileStamp& stamp) const;

 private:
  friend class FileSequence;

  std::string prefix_;  // the directory and a separator, for opening by path
#ifdef _WIN32
  void* folder_ = nullptr;  // the directory's handle, or null to open by path
#else
  int folder_ = -1;  // the directory's descriptor, or -1 to open by path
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
  // FileReader::ReadWholeFile takes them); `folder` and `names` must outlive the walk. Files
  // may be read up to a few ahead of the one asked for.
  void Begin(const FileReader& folder, const std::string* names, std::size_t count);
  // The next file of the walk (at most `count` calls): false when it cannot be opened, as
  // FileReader::ReadWholeFile; otherwise `bytes` holds the whole file until the next call.
  bool Next(std::string_view& bytes);
  // Whether files are read ahead through the system's batches.
  bool ReadsAhead() const;

 private:
  struct Batches;  // the read-ahead, where the system has it

  const FileReader* folder_ = nullptr;
  const std::string* names_ = nullptr;
  std::size_t count_ = 0;
  std::size_t next_ = 0;  // the next name to hand out
  FileBytes bytes_;       // a file read on its own, or one larger than a read-ahead slot
  std::unique_ptr<Batches> batches_;
};

// The whole file at `nativePath` (a path NativePath has resolved, or one from a listing).
bool ReadWholeFile(const std::string& nativePath, FileBytes& bytes);

}  // namespace dosfs
