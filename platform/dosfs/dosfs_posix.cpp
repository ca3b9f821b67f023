#include "platform/dosfs/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace dosfs {
namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// `directory` joined with `name`; `directory` is "" (the current directory), "/" or a path.
std::string Join(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory == "/" ? "/" + name : directory + "/" + name;
}

// The entry of `directory` that DOS would take for `component`, or the component as written.
std::string MatchComponent(const std::string& directory, std::string component) {
  while (component.size() > 1 && component.back() == '.' && component != "..") component.pop_back();
  if (component == "." || component == "..") return component;
  if (Exists(Join(directory, component))) return component;
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (!listing) return component;
  std::string match = component;
  while (dirent* entry = readdir(listing)) {
    if (strcasecmp(entry->d_name, component.c_str()) == 0) {
      match = entry->d_name;
      break;
    }
  }
  closedir(listing);
  return match;
}

}  // namespace

std::string NativePath(const std::string& path) {
  // A path that exists as written needs no matching; this is the common case and costs one stat.
  if (path.empty() || (path.back() != '.' && Exists(path))) return path;
  std::string resolved = path[0] == '/' ? "/" : "";
  size_t start = resolved.size();
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(start, end - start);
    if (!component.empty()) resolved = Join(resolved, MatchComponent(resolved, component));
    start = end + 1;
  }
  return resolved.empty() ? path : resolved;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(NativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ChangeDirectory(const std::string& path) { return chdir(NativePath(path).c_str()) == 0; }

bool ForEachFile(const std::string& directory, const std::function<void(const std::string&)>& visit) {
  std::string native = NativePath(directory);
  DIR* listing = opendir(native.c_str());
  if (!listing) return false;
  std::vector<std::string> names;
  while (dirent* entry = readdir(listing)) {
    if (entry->d_name[0] == '.') continue;
    // The entry's type usually comes with it; only links and file systems that do not report
    // types need a stat.
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat info;
      regular = stat((native + "/" + entry->d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
    if (regular) names.push_back(entry->d_name);
  }
  closedir(listing);
  for (const std::string& name : names) visit(name);
  return true;
}

namespace {

std::int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileStamp StampFrom(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_size), Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

}  // namespace

// The same entries as ForEachFile, each with one stat and no open.
bool ListFiles(const std::string& directory, std::vector<ListedFile>& files) {
  files.clear();
  DIR* listing = opendir(NativePath(directory).c_str());
  if (!listing) return false;
  const int folder = dirfd(listing);
  while (dirent* entry = readdir(listing)) {
    if (entry->d_name[0] == '.') continue;
    struct stat info;
    if (fstatat(folder, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode))
      files.push_back({entry->d_name, StampFrom(info)});
  }
  closedir(listing);
  return true;
}

std::int64_t StampNow() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

bool StampOf(const std::string& path, FileStamp& stamp) {
  struct stat info;
  if (stat(NativePath(path).c_str(), &info) != 0) return false;
  stamp = StampFrom(info);
  return true;
}

bool MakeDirectories(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return std::filesystem::is_directory(path, error);
}

bool RenameOver(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

MappedFile::~MappedFile() { Close(); }

bool MappedFile::Open(const std::string& path) {
  Close();
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  struct stat info;
  bool mapped = fstat(file, &info) == 0 && S_ISREG(info.st_mode);
  if (mapped && info.st_size > 0) {
    void* data = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_SHARED, file, 0);
    mapped = data != MAP_FAILED;
    if (mapped) {
      data_ = static_cast<const char*>(data);
      size_ = static_cast<std::size_t>(info.st_size);
    }
  }
  close(file);
  return mapped;
}

void MappedFile::Close() {
  if (data_) munmap(const_cast<char*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}

void MappedFile::Release(std::size_t offset, std::size_t count) const {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  if (offset > size_ || count > size_ - offset) return;
  const std::size_t first = (offset + page - 1) / page * page;
  const std::size_t end = (offset + count) / page * page;
  if (end > first) madvise(const_cast<char*>(data_) + first, end - first, MADV_DONTNEED);
}

// POSIX opens a directory for reading and fails only at the first read; DOS refuses to open it.
std::FILE* OpenForReading(const std::string& path) {
  std::FILE* file = std::fopen(NativePath(path).c_str(), "rb");
  struct stat info;
  if (file && fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

namespace {

// Reads the open `file` whole into `bytes` and closes it. False only for a directory, which
// POSIX opens and refuses at the first read, where DOS refuses to open it.
bool ReadAndClose(int file, FileBytes& bytes) {
  bool isFile = true;
  for (;;) {
    std::size_t wanted = 0;
    char* room = bytes.Room(wanted);
    const ssize_t got = read(file, room, wanted);
    if (got < 0) {
      isFile = !(errno == EISDIR && bytes.Size() == 0);
      break;
    }
    bytes.Added(static_cast<std::size_t>(got));
    // A regular file reads short only at its end: no further read is needed to see it.
    if (static_cast<std::size_t>(got) < wanted) break;
  }
  close(file);
  return isFile;
}

}  // namespace

FileReader::FileReader(const std::string& nativeDirectory)
    : prefix_(nativeDirectory.empty() || nativeDirectory.back() == '/' ? nativeDirectory : nativeDirectory + "/"),
      folder_(open(nativeDirectory.empty() ? "." : nativeDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

FileReader::~FileReader() {
  if (folder_ >= 0) close(folder_);
}

bool FileReader::ReadWholeFile(const std::string& name, FileBytes& bytes) const {
  bytes.Clear();
  // A directory that could not be opened as one is still tried by path, as a listing that
  // worked without it would be.
  const int file = folder_ >= 0 ? openat(folder_, name.c_str(), O_RDONLY | O_CLOEXEC)
                                : open((prefix_ + name).c_str(), O_RDONLY | O_CLOEXEC);
  return file >= 0 && ReadAndClose(file, bytes);
}

bool FileReader::Stamp(const std::string& name, FileStamp& stamp) const {
  struct stat info;
  const bool found =
      folder_ >= 0 ? fstatat(folder_, name.c_str(), &info, 0) == 0 : stat((prefix_ + name).c_str(), &info) == 0;
  if (!found || !S_ISREG(info.st_mode)) return false;
  stamp = StampFrom(info);
  return true;
}

bool ReadWholeFile(const std::string& nativePath, FileBytes& bytes) {
  bytes.Clear();
  const int file = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
  return file >= 0 && ReadAndClose(file, bytes);
}

}  // namespace dosfs
