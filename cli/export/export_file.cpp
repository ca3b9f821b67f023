#include "cli/export/export_file.h"

#include <system_error>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace cli {
namespace {

namespace fs = std::filesystem;

std::FILE* OpenForWriting(const fs::path& path) {
#ifdef _WIN32
  return _wfopen(path.c_str(), L"wb");
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

}  // namespace

ExportFile::~ExportFile() {
  if (file_) std::fclose(file_);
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
  for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
    fs::path candidate = final;
    candidate.replace_filename("." + final.filename().string() + ".part" + std::to_string(attempt));
    if (fs::exists(fs::symlink_status(candidate, code))) continue;
    file_ = OpenForWriting(candidate);
    if (file_) temporary_ = candidate;
    // The file's own buffer makes the large writes; the stream's would split them.
    if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
  }
  if (!file_) error = "cannot create a file beside '" + final.string() + "'";
  return file_ != nullptr;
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
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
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
