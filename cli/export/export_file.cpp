#include "cli/export/export_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/console/console.h"
#include "platform/dosfs/dosfs.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cli {
namespace {

namespace fs = std::filesystem;

}  // namespace

#ifdef _WIN32
// Windows: by path. _wrename never replaces an existing name; fs::rename does.
ExportDirectory::~ExportDirectory() = default;

bool ExportDirectory::Open(const fs::path& path, std::string& error) {
  std::error_code code;
  path_ = path;
  if (fs::is_directory(path, code)) return true;
  error = "cannot open the directory '" + path.string() + "'";
  return false;
}

bool ExportDirectory::OpenChild(const ExportDirectory& parent, const std::string& name, std::string& error) {
  std::error_code code;
  path_ = parent.path_ / fs::u8path(name);
  fs::create_directory(path_, code);
  // An existing name is taken as it is, never followed: a link or junction planted in an earlier
  // export's tree does not lead this one out of it.
  if (fs::is_directory(path_, code) && !dosfs::IsLink(path_.native())) return true;
  error = "'" + path_.string() + "' is not a directory of the export's own (a file or a symbolic link)";
  return false;
}

bool ExportDirectory::Holds(const std::string& name) const {
  std::error_code code;
  return fs::exists(fs::symlink_status(path_ / fs::u8path(name), code));
}

namespace {

std::FILE* CreateNew(const ExportDirectory& directory, const std::string& name) {
  return _wfopen((directory.Path() / fs::u8path(name)).c_str(), L"wbx");
}

bool RenameWithin(const ExportDirectory& directory, const std::string& from, const std::string& to, bool replace,
                  bool& taken) {
  const fs::path source = directory.Path() / fs::u8path(from), target = directory.Path() / fs::u8path(to);
  if (replace) {
    std::error_code code;
    fs::rename(source, target, code);
    return !code;
  }
  if (_wrename(source.c_str(), target.c_str()) == 0) return true;
  taken = errno == EEXIST || errno == EACCES;
  return false;
}

void RemoveWithin(const ExportDirectory& directory, const std::string& name) {
  std::error_code ignored;
  fs::remove(directory.Path() / fs::u8path(name), ignored);
}

}  // namespace
#else
ExportDirectory::~ExportDirectory() {
  if (descriptor_ >= 0) close(descriptor_);
}

bool ExportDirectory::Open(const fs::path& path, std::string& error) {
  path_ = path;
  descriptor_ =
      dosfs::OpenWaitingForDescriptors([&path] { return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (descriptor_ >= 0) return true;
  error = "cannot open the directory '" + path.string() + "': " + std::strerror(errno);
  return false;
}

bool ExportDirectory::OpenChild(const ExportDirectory& parent, const std::string& name, std::string& error) {
  path_ = parent.path_ / name;
  // An existing name is taken as it is, never followed: a symbolic link planted in an earlier
  // export's tree does not lead this one out of it.
  if (mkdirat(parent.descriptor_, name.c_str(), 0777) != 0 && errno != EEXIST) {
    error = "cannot make the directory '" + path_.string() + "': " + std::strerror(errno);
    return false;
  }
  descriptor_ = dosfs::OpenWaitingForDescriptors([&parent, &name] {
    return openat(parent.descriptor_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  });
  if (descriptor_ >= 0) return true;
  error = errno == ELOOP || errno == ENOTDIR
              ? "'" + path_.string() + "' is not a directory of the export's own (a file or a symbolic link)"
              : "cannot open the directory '" + path_.string() + "': " + std::strerror(errno);
  return false;
}

bool ExportDirectory::Holds(const std::string& name) const {
  struct stat status;
  return fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

namespace {

std::FILE* CreateNew(const ExportDirectory& directory, const std::string& name) {
  const int descriptor = dosfs::OpenWaitingForDescriptors([&directory, &name] {
    return openat(directory.Descriptor(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  });
  if (descriptor < 0) return nullptr;
  std::FILE* file = fdopen(descriptor, "wb");
  if (!file) close(descriptor);
  return file;
}

// Without `replace`: renameat2 with RENAME_NOREPLACE; where the file system lacks it, a hard
// link (which fails on an existing name) and the removal of the temporary name; where it lacks
// links too (FAT, exFAT), a look at the name just before an ordinary rename.
bool RenameWithin(const ExportDirectory& directory, const std::string& from, const std::string& to, bool replace,
                  bool& taken) {
  const int at = directory.Descriptor();
  if (replace) return renameat(at, from.c_str(), at, to.c_str()) == 0;
  if (renameat2(at, from.c_str(), at, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    taken = errno == EEXIST;
    return false;
  }
  if (linkat(at, from.c_str(), at, to.c_str(), 0) == 0) {
    unlinkat(at, from.c_str(), 0);
    return true;
  }
  if (errno == EEXIST || directory.Holds(to)) {
    taken = true;
    return false;
  }
  return renameat(at, from.c_str(), at, to.c_str()) == 0;
}

void RemoveWithin(const ExportDirectory& directory, const std::string& name) {
  unlinkat(directory.Descriptor(), name.c_str(), 0);
}

}  // namespace
#endif

namespace {

// Removes the temporary files `stem`NUMBER in `directory` whose process no longer runs.
void RemoveStaleTemporaries(const ExportDirectory& directory, const std::string& stem) {
  std::error_code code;
  for (fs::directory_iterator entry(directory.Path(), code), end; !code && entry != end; entry.increment(code)) {
    const std::string name = entry->path().filename().string();
    if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) continue;
    const std::string digits = name.substr(stem.size());
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const unsigned long id = std::stoul(digits);
    if (id == console::ProcessId() || console::ProcessRuns(id)) continue;
    RemoveWithin(directory, name);
  }
}

}  // namespace

ExportFile::~ExportFile() {
  EndWritingBehind();
  if (file_ && directory_) std::fclose(file_);
  if (!temporary_.empty()) RemoveWithin(*directory_, temporary_);
}

bool ExportFile::Open(const ExportDirectory& directory, const std::string& name, bool force, std::string& error) {
  directory_ = &directory;
  final_ = name;
  force_ = force;
  if (!force && directory.Holds(name)) {
    error = "'" + FinalPath() + "' exists (--force replaces it)";
    return false;
  }
  // ".NAME.partPID": a run leaves none behind when it ends (even by a signal or an error); one
  // left by a process that was killed outright is removed here, by the next export to the name,
  // or taken over when it bears this process's number.
  const std::string stem = "." + name + ".part";
  RemoveStaleTemporaries(directory, stem);
  const std::string candidate = stem + std::to_string(console::ProcessId());
  RemoveWithin(directory, candidate);
  file_ = CreateNew(directory, candidate);
  if (!file_) {
    error = "cannot create a file beside '" + FinalPath() + "': " + std::strerror(errno);
    return false;
  }
  temporary_ = candidate;
  // The file's own buffer makes the large writes; the stream's would split them.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  return true;
}

void ExportFile::OpenStandardOutput() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  file_ = stdout;
  // Nothing is reserved: the output may be a file opened for appending, whose end is not ours.
  reserving_ = false;
}

void ExportFile::WriteBehind() {
  if (writer_.joinable() || !file_) return;
  try {
    writer_ = std::thread([this] { WriteHanded(); });
  } catch (const std::system_error&) {
    // Written on the caller's thread, as without.
  }
}

bool ExportFile::Write(std::string_view bytes) {
  // Written behind, the bytes are copied: they may not outlive the call.
  if (bytes.size() < kWriteBytes / 2 || writer_.joinable()) {
    Append(bytes);
  } else {
    Flush();
    WriteOut(bytes);
  }
  return Good();
}

std::string ExportFile::FinalPath() const {
  return directory_ ? (directory_->Path() / fs::u8path(final_)).string() : std::string("the standard output");
}

bool ExportFile::Commit(std::string& error) {
  Flush();
  EndWritingBehind();
  ReleaseReserve();
  const bool closed = directory_ ? std::fclose(file_) == 0 : std::fflush(file_) == 0;
  file_ = nullptr;
  if (!Good() || !closed) {
    error = "cannot write '" + FinalPath() + "'";
    return false;
  }
  if (!directory_) return true;
  bool taken = false;
  if (!RenameWithin(*directory_, temporary_, final_, force_, taken)) {
    error = taken ? "'" + FinalPath() + "' was made by another program while this export ran; it is left as it is"
                  : "cannot rename the finished export to '" + FinalPath() + "': " + std::strerror(errno);
    return false;
  }
  temporary_.clear();
  return true;
}

char* ExportFile::MakeRoom(std::size_t bytes) {
  // A held message longer than the buffer gets twice the room each time, so that it is moved a
  // few times, not once for each room it asks.
  const std::size_t wanted = Held() + bytes;
  SendOn(wanted <= kWriteBytes ? kWriteBytes : wanted <= capacity_ ? capacity_ : std::max(wanted, 2 * capacity_));
  return Room(bytes);
}

void ExportFile::Flush() {
  if (!Written().empty()) SendOn(capacity_);
}

void ExportFile::SendOn(std::size_t capacity) {
  const std::size_t sendable = Sendable().size();
  if (!writer_.joinable()) {
    WriteOut(Sendable());
    if (capacity > capacity_) {
      // The held bytes are moved out of the buffer that is replaced.
      std::unique_ptr<char[]> larger(new char[capacity]);
      Use(larger.get(), capacity);
      buffer_ = std::move(larger);
      capacity_ = capacity;
    } else {
      Use(buffer_.get(), capacity_);
    }
    return;
  }
  std::unique_ptr<char[]> next;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return handed_.size() < kBuffersBehind; });
    if (capacity == kWriteBytes && !spare_.empty()) {
      next = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!next) next.reset(new char[capacity]);
  // The held bytes go into the next buffer before this one is handed over.
  Use(next.get(), capacity);
  Handed full{std::move(buffer_), sendable, capacity_};
  buffer_ = std::move(next);
  capacity_ = capacity;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (full.size > 0)
      handed_.push_back(std::move(full));
    else if (full.bytes && full.capacity == kWriteBytes)
      spare_.push_back(std::move(full.bytes));
  }
  changed_.notify_all();
}

void ExportFile::WriteHanded() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || !handed_.empty(); });
    if (handed_.empty()) return;
    Handed full = std::move(handed_.front());
    handed_.pop_front();
    lock.unlock();
    WriteOut(std::string_view(full.bytes.get(), full.size));
    lock.lock();
    if (full.capacity == kWriteBytes && spare_.size() < kBuffersBehind) spare_.push_back(std::move(full.bytes));
    changed_.notify_all();
  }
}

void ExportFile::EndWritingBehind() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

void ExportFile::WriteOut(std::string_view bytes) {
  if (!Good() || bytes.empty()) return;
  Reserve(bytes.size());
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) written_ = false;
  size_ += bytes.size();
}

#if defined(__linux__)
// The file's blocks are reserved ahead of the writes, 64 MiB at a time, beyond its end: the file
// system then allocates them in large runs, not page by page as the writes come (on ext4 a
// quarter of the kernel's time for the writes). Only a hint: when it is refused the writes go on
// as they would. A file written in one go (an .eml file) reserves nothing.
void ExportFile::Reserve(std::size_t bytes) {
  constexpr off_t kReserveStep = off_t{64} << 20;
  if (size_ == 0 || !reserving_ || static_cast<off_t>(size_ + bytes) <= reserved_) return;
  reserving_ = fallocate(fileno(file_), FALLOC_FL_KEEP_SIZE, reserved_, kReserveStep) == 0;
  if (reserving_) reserved_ += kReserveStep;
}

void ExportFile::ReleaseReserve() {
  if (reserved_ <= static_cast<off_t>(size_)) return;
  // The file holds what was written either way: a failure only leaves the blocks reserved.
  const int released = ftruncate(fileno(file_), static_cast<off_t>(size_));
  static_cast<void>(released);
}
#else
void ExportFile::Reserve(std::size_t) {}
void ExportFile::ReleaseReserve() {}
#endif

}  // namespace cli
