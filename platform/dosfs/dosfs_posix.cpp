#include "platform/dosfs/dosfs.h"
#include "platform/dosfs/read_by_rule.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace dosfs {
namespace {

bool IsOpen(int descriptor) { return descriptor >= 0; }
bool IsOpen(const DIR* listing) { return listing != nullptr; }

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
  const OwnedListing listing(opendir(directory.empty() ? "." : directory.c_str()));
  if (!listing) return component;
  while (dirent* entry = readdir(listing.Get())) {
    if (strcasecmp(entry->d_name, component.c_str()) == 0) return entry->d_name;
  }
  return component;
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

namespace {

// Runs `attempt` (a call that gives a descriptor or a directory stream, or fails with errno)
// again while the process or the system is short of descriptors, for about two seconds: another
// thread closes its file meanwhile. A signal that cuts the call short is no failure either.
constexpr int kDescriptorWaits = 200;
constexpr useconds_t kDescriptorWaitMicroseconds = 10000;

template <typename Attempt>
auto WaitingForDescriptors(const Attempt& attempt) {
  for (int waited = 0;; ++waited) {
    const auto got = attempt();
    if (IsOpen(got) || (errno != EMFILE && errno != ENFILE && errno != EINTR) || waited == kDescriptorWaits) return got;
    if (errno != EINTR) usleep(kDescriptorWaitMicroseconds);
  }
}

}  // namespace

int OpenWaitingForDescriptors(const std::function<int()>& open) { return WaitingForDescriptors(open); }

namespace {

// The regular files of the open `listing`, in the directory's order, into `names`; the error that
// ended the listing early, or 0. An entry whose type needs a stat is stat'ed relative to the
// listing's own descriptor, which saves walking the whole path again.
int ReadListing(const OwnedListing& listing, std::vector<std::string>& names) {
  const int folder = dirfd(listing.Get());
  for (;;) {
    errno = 0;
    dirent* entry = readdir(listing.Get());
    if (!entry) return errno;
    if (entry->d_name[0] == '.') continue;
    // The entry's type usually comes with it; only links and file systems that do not report
    // types need a stat.
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat info;
      regular = fstatat(folder, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
    }
    if (regular) names.push_back(entry->d_name);
  }
}

OwnedListing OpenListing(const std::string& native) {
  return OwnedListing(WaitingForDescriptors([&native] { return opendir(native.c_str()); }));
}

}  // namespace

ReadFailure ForEachFile(const std::string& directory, const std::function<void(const std::string&)>& visit) {
  OwnedListing listing = OpenListing(NativePath(directory));
  if (!listing) return {ReadFailure::Kind::CannotOpen, errno};
  std::vector<std::string> names;
  const int error = ReadListing(listing, names);
  listing.Close();  // before the visits, which open files
  for (const std::string& name : names) visit(name);
  if (error != 0) return {ReadFailure::Kind::CannotOpen, error};
  return {};
}

namespace {

std::int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileStamp StampFrom(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_size), Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

}  // namespace

// ForEachFile's names, each with one stat relative to the listing, which stays open (no file is
// opened meanwhile).
ReadFailure ListFiles(const std::string& directory, std::vector<ListedFile>& files) {
  files.clear();
  OwnedListing listing = OpenListing(NativePath(directory));
  if (!listing) return {ReadFailure::Kind::CannotOpen, errno};
  std::vector<std::string> names;
  const int error = ReadListing(listing, names);
  const int folder = dirfd(listing.Get());
  files.reserve(names.size());
  for (std::string& name : names) {
    struct stat info;
    const bool found = fstatat(folder, name.c_str(), &info, 0) == 0;
    files.push_back({std::move(name), found ? StampFrom(info) : FileStamp()});
  }
  if (error != 0) return {ReadFailure::Kind::CannotOpen, error};
  return {};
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

bool OutputFile::Create(const std::string& path) {
  file_ = OwnedDescriptor(
      WaitingForDescriptors([&path] { return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); }));
  return static_cast<bool>(file_);
}

#if defined(__linux__)
// Only a hint: when the file system refuses, the writes go on as they would.
void OutputFile::Reserve(std::uint64_t end) const {
  constexpr std::uint64_t kReserveStep = std::uint64_t{64} << 20;
  if (end <= reserved_.load(std::memory_order_acquire) || !reserves_.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> lock(reserving_);
  const std::uint64_t reserved = reserved_.load(std::memory_order_relaxed);
  if (end <= reserved) return;
  const std::uint64_t step = (end - reserved + kReserveStep - 1) / kReserveStep * kReserveStep;
  if (fallocate(file_.Get(), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(reserved), static_cast<off_t>(step)) == 0)
    reserved_.store(reserved + step, std::memory_order_release);
  else
    reserves_ = false;
}
#endif

bool OutputFile::WriteAt(std::uint64_t offset, std::string_view bytes) const {
#if defined(__linux__)
  Reserve(offset + bytes.size());
#endif
  while (!bytes.empty()) {
    const ssize_t wrote = pwrite(file_.Get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
    offset += static_cast<std::uint64_t>(wrote);
  }
  return true;
}

bool OutputFile::Close() {
#if defined(__linux__)
  // The blocks reserved beyond the end are released; the file holds what was written either way.
  struct stat info;
  if (file_ && reserved_ > 0 && fstat(file_.Get(), &info) == 0) static_cast<void>(ftruncate(file_.Get(), info.st_size));
#endif
  return file_.Close();
}

MappedFile::~MappedFile() { Close(); }

bool MappedFile::Open(const std::string& path) {
  Close();
  OwnedDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return false;
  struct stat info;
  bool mapped = fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode);
  if (mapped && info.st_size > 0) {
    void* data = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_SHARED, file.Get(), 0);
    mapped = data != MAP_FAILED;
    if (mapped) {
      data_ = static_cast<const char*>(data);
      size_ = static_cast<std::size_t>(info.st_size);
    }
  }
  if (mapped) file_ = std::move(file);
  return mapped;
}

void MappedFile::Close() {
  if (data_) munmap(const_cast<char*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
  file_.Close();
}

bool MappedFile::Read(std::size_t offset, std::size_t count, char* to) const {
  if (offset > size_ || count > size_ - offset) return false;
  while (count > 0) {
    const ssize_t got = pread(file_.Get(), to, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    to += got;
    offset += static_cast<std::size_t>(got);
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

int ThreadsForDescriptors(int wanted, int perThread) {
  // Kept for the index, the output, a listing and what the libraries open.
  constexpr long kKept = 8;
  rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
  long open = 0;
  if (OwnedListing descriptors{opendir("/proc/self/fd")}) {
    while (dirent* entry = readdir(descriptors.Get())) open += entry->d_name[0] != '.';
  } else {
    open = 3;
  }
  const long free = static_cast<long>(limit.rlim_cur) - open - kKept;
  const long threads = free / perThread;
  return threads < 1 ? 1 : threads < wanted ? static_cast<int>(threads) : wanted;
}

namespace {

// Reads the open `file` by `rule` into `bytes`; the owner closes it.
ReadFailure ReadOpenFile(const OwnedDescriptor& file, FileBytes& bytes, const ReadRule& rule) {
  struct stat info;
  if (fstat(file.Get(), &info) != 0) return {ReadFailure::Kind::CannotOpen, errno};
  if (!S_ISREG(info.st_mode)) return {ReadFailure::Kind::NotRegularFile, 0};
  const int descriptor = file.Get();
  return ReadByRule(static_cast<std::uint64_t>(info.st_size), bytes, rule, [descriptor](char* at, std::size_t count) {
    for (;;) {
      const ssize_t got = read(descriptor, at, count);
      if (got >= 0) return static_cast<long long>(got);
      if (errno != EINTR) return -static_cast<long long>(errno);
    }
  });
}

// The failure of an open that returned -1: a name that is gone, or another reason.
ReadFailure OpenFailure() {
  if (errno == ENOENT) return {ReadFailure::Kind::Gone, errno};
  return {ReadFailure::Kind::CannotOpen, errno};
}

// Opens without waiting: a FIFO's open would wait for a writer, and a device's reads would.
constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;

}  // namespace

FileReader::FileReader(const std::string& nativeDirectory)
    : prefix_(nativeDirectory.empty() || nativeDirectory.back() == '/' ? nativeDirectory : nativeDirectory + "/"),
      folder_(WaitingForDescriptors([&nativeDirectory] {
        return open(nativeDirectory.empty() ? "." : nativeDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      })) {}

FileReader::~FileReader() = default;

ReadFailure FileReader::ReadWholeFile(const std::string& name, FileBytes& bytes, const ReadRule& rule) const {
  bytes.Clear();
  // A directory that could not be opened as one is still tried by path, as a listing that
  // worked without it would be.
  const OwnedDescriptor file(WaitingForDescriptors([&] {
    return folder_ ? openat(folder_.Get(), name.c_str(), kOpenFlags) : open((prefix_ + name).c_str(), kOpenFlags);
  }));
  return file ? ReadOpenFile(file, bytes, rule) : OpenFailure();
}

bool FileReader::Stamp(const std::string& name, FileStamp& stamp) const {
  struct stat info;
  const bool found =
      folder_ ? fstatat(folder_.Get(), name.c_str(), &info, 0) == 0 : stat((prefix_ + name).c_str(), &info) == 0;
  if (!found || !S_ISREG(info.st_mode)) return false;
  stamp = StampFrom(info);
  return true;
}

ReadFailure ReadWholeFile(const std::string& nativePath, FileBytes& bytes, const ReadRule& rule) {
  bytes.Clear();
  const OwnedDescriptor file(WaitingForDescriptors([&nativePath] { return open(nativePath.c_str(), kOpenFlags); }));
  return file ? ReadOpenFile(file, bytes, rule) : OpenFailure();
}

}  // namespace dosfs
