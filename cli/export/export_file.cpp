#include "cli/export/export_file.h"

#include <system_error>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/console/console.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

dosfs::OwnedStream OpenForWriting(const fs::path& path) {
#ifdef _WIN32
  return dosfs::OwnedStream(_wfopen(path.c_str(), L"wb"));
#else
  return dosfs::OwnedStream(std::fopen(path.c_str(), "wb"));
#endif
}

// Removes the temporary files `stem`NUMBER in `directory` whose process no longer runs.
void RemoveStaleTemporaries(const fs::path& directory, const std::string& stem) {
  std::error_code code;
  for (fs::directory_iterator entry(directory, code), end; !code && entry != end; entry.increment(code)) {
    const std::string name = entry->path().filename().string();
    if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) continue;
    const std::string digits = name.substr(stem.size());
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const unsigned long id = std::stoul(digits);
    if (id == console::ProcessId() || console::ProcessRuns(id)) continue;
    std::error_code ignored;
    fs::remove(entry->path(), ignored);
  }
}

}  // namespace

ExportFile::~ExportFile() {
  // Closed before its removal, which Windows refuses for an open file.
  file_.Close();
  if (!temporary_.empty()) {
    std::error_code ignored;
    fs::remove(temporary_, ignored);
  }
}

bool ExportFile::Open(const fs::path& final, bool force, std::string& error) {
  std::error_code code;
  if (!force && fs::exists(fs::symlink_status(final, code))) {
    error = "'" + final.string() + "' exists (--force replaces it)";
    return false;
  }
  final_ = final;
  // ".NAME.partPID": a run leaves none behind when it ends (even by a signal or an error); one
  // left by a process that was killed outright is removed here, by the next export to the name,
  // or taken over when it bears this process's number.
  const std::string stem = "." + final.filename().string() + ".part";
  RemoveStaleTemporaries(final.parent_path().empty() ? fs::path(".") : final.parent_path(), stem);
  fs::path candidate = final;
  candidate.replace_filename(stem + std::to_string(console::ProcessId()));
  file_ = OpenForWriting(candidate);
  if (!file_) {
    error = "cannot create a file beside '" + final.string() + "'";
    return false;
  }
  temporary_ = candidate;
  // The file's own buffer makes the large writes; the stream's would split them.
  std::setvbuf(file_.Get(), nullptr, _IONBF, 0);
  return true;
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

bool ExportFile::Commit(std::string& error) {
  Flush();
  ReleaseReserve();
  const bool closed = file_.Close();
  std::error_code code;
  if (!written_ || !closed) {
    error = "cannot write '" + final_.string() + "'";
    return false;
  }
  fs::rename(temporary_, final_, code);
  if (code) {
    error = "cannot rename the finished export to '" + final_.string() + "'";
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
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_.Get()) != bytes.size()) written_ = false;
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
  reserving_ = fallocate(fileno(file_.Get()), FALLOC_FL_KEEP_SIZE, reserved_, kReserveStep) == 0;
  if (reserving_) reserved_ += kReserveStep;
}

void ExportFile::ReleaseReserve() {
  if (reserved_ <= static_cast<off_t>(size_)) return;
  // The file holds what was written either way: a failure only leaves the blocks reserved.
  const int released = ftruncate(fileno(file_.Get()), static_cast<off_t>(size_));
  static_cast<void>(released);
}
#else
void ExportFile::Reserve(std::size_t) {}
void ExportFile::ReleaseReserve() {}
#endif

}  // namespace cli
