#include "cli/export/export_file.h"

#include <cerrno>
#include <system_error>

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
  const fs::file_status status = fs::symlink_status(path_, code);
  if (fs::is_directory(status) && !fs::is_symlink(status)) return true;
  error = "'" + path_.string() + "' is not a directory of the export's own";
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
  descriptor_ = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor_ >= 0) return true;
  error = "cannot open the directory '" + path.string() + "'";
  return false;
}

bool ExportDirectory::OpenChild(const ExportDirectory& parent, const std::string& name, std::string& error) {
  path_ = parent.path_ / name;
  // An existing name is taken as it is, never followed: a symbolic link planted in an earlier
  // export's tree does not lead this one out of it.
  if (mkdirat(parent.descriptor_, name.c_str(), 0777) != 0 && errno != EEXIST) {
    error = "cannot make the directory '" + path_.string() + "'";
    return false;
  }
  descriptor_ = openat(parent.descriptor_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor_ >= 0) return true;
  error = "'" + path_.string() + "' is not a directory of the export's own (a file or a symbolic link)";
  return false;
}

bool ExportDirectory::Holds(const std::string& name) const {
  struct stat status;
  return fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

namespace {

std::FILE* CreateNew(const ExportDirectory& directory, const std::string& name) {
  const int descriptor =
      openat(directory.Descriptor(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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

ExportFile::~ExportFile() {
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
  for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
    const std::string candidate = "." + name + ".part" + std::to_string(attempt);
    if (directory.Holds(candidate)) continue;
    file_ = CreateNew(directory, candidate);
    if (file_) temporary_ = candidate;
  }
  // The file's own buffer makes the large writes; the stream's would split them.
  if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
  if (!file_) error = "cannot create a file beside '" + FinalPath() + "'";
  return file_ != nullptr;
}

void ExportFile::OpenStandardOutput() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  file_ = stdout;
  // Nothing is reserved: the output may be a file opened for appending, whose end is not ours.
  reserving_ = false;
}

bool ExportFile::Write(std::string_view bytes) {
  if (bytes.size() < kWriteBytes / 2) {
    Append(bytes);
  } else {
    Flush();
    WriteOut(bytes);
  }
  return written_;
}

std::string ExportFile::FinalPath() const {
  return directory_ ? (directory_->Path() / fs::u8path(final_)).string() : std::string("the standard output");
}

bool ExportFile::Commit(std::string& error) {
  Flush();
  ReleaseReserve();
  const bool closed = directory_ ? std::fclose(file_) == 0 : std::fflush(file_) == 0;
  file_ = nullptr;
  if (!written_ || !closed) {
    error = "cannot write '" + FinalPath() + "'";
    return false;
  }
  if (!directory_) return true;
  bool taken = false;
  if (!RenameWithin(*directory_, temporary_, final_, force_, taken)) {
    error = taken ? "'" + FinalPath() + "' was made by another program while this export ran; it is left as it is"
                  : "cannot rename the finished export to '" + FinalPath() + "'";
    return false;
  }
  temporary_.clear();
  return true;
}

char* ExportFile::MakeRoom(std::size_t bytes) {
  Flush();
  if (bytes > capacity_) {
    capacity_ = bytes > kWriteBytes ? bytes : kWriteBytes;
    buffer_.reset(new char[capacity_]);
    Use(buffer_.get(), capacity_);
  }
  return Room(bytes);
}

void ExportFile::Flush() {
  WriteOut(Written());
  Use(buffer_.get(), capacity_);
}

void ExportFile::WriteOut(std::string_view bytes) {
  if (!written_ || bytes.empty()) return;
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
