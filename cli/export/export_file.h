// One file of an export, written under a temporary name beside its final name and renamed to it
// by Commit, so that the final name only ever holds a finished file; or the standard output.
// Files are made in an ExportDirectory, so that no name of an export's own is looked up through
// a symbolic link.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/output_buffer.h"

namespace cli {

// A directory an export writes into. On POSIX it is held open and every name below it is looked
// up in it (openat, mkdirat, renameat2) and never followed when it is a symbolic link; on
// Windows it is its path.
class ExportDirectory {
 public:
  ExportDirectory() = default;
  ExportDirectory(const ExportDirectory&) = delete;
  ExportDirectory& operator=(const ExportDirectory&) = delete;
  ~ExportDirectory();

  // The existing directory at `path`, the path followed as the user gave it.
  bool Open(const std::filesystem::path& path, std::string& error);
  // The subdirectory `name` of `parent`, made when missing; false when `name` is something else
  // (a symbolic link included).
  bool OpenChild(const ExportDirectory& parent, const std::string& name, std::string& error);

  const std::filesystem::path& Path() const { return path_; }
  // The open directory (POSIX; -1 on Windows).
  int Descriptor() const { return descriptor_; }
  // Whether `name` is taken in the directory (by anything, a dangling link included).
  bool Holds(const std::string& name) const;

 private:
  std::filesystem::path path_;
  int descriptor_ = -1;
};

class ExportFile : public OutputBuffer {
 public:
  // Destroyed uncommitted, it removes the temporary file.
  ~ExportFile() override;

  // The file `name` of `directory`. False with `error` set when the name is taken (and `force`
  // is not given) or the file cannot be made. `directory` outlives the file.
  bool Open(const ExportDirectory& directory, const std::string& name, bool force, std::string& error);
  // The standard output, written as the file would be; Commit only flushes it.
  void OpenStandardOutput();
  // From here on the file is written by a thread of its own, a mebibyte at a time, while the
  // caller fills the next: for a run whose other threads keep the caller busy. When no thread
  // can be started the file is written as before.
  void WriteBehind();

  // False once a write failed (one written behind: by the time a later one is handed over).
  bool Good() const { return written_.load(std::memory_order_relaxed); }

  // Bytes made elsewhere (a worker's messages): a large run of them is written as it stands.
  bool Write(std::string_view bytes);

  // Writes what is buffered, closes the file and gives it its final name: without `force`
  // never in place of a file that took the name meanwhile (another export's).
  bool Commit(std::string& error);

 private:
  // An export is hundreds of megabytes for a big cabinet: it is written a mebibyte at a time.
  static constexpr std::size_t kWriteBytes = 1 << 20;
  // Buffers handed to the writing thread and not yet written, at most.
  static constexpr std::size_t kBuffersBehind = 2;

  char* MakeRoom(std::size_t bytes) override;
  void Flush();
  // Sends the bytes before the hold on (to the writing thread, or written here) and makes
  // `capacity` bytes the buffer, the held bytes moved to its start.
  void SendOn(std::size_t capacity);
  // The writing thread: writes the buffers handed over, in order, until told to end.
  void WriteHanded();
  // Waits for every buffer handed over to be written and ends the thread.
  void EndWritingBehind();
  void WriteOut(std::string_view bytes);
  // Blocks reserved ahead of the writes, and what is left of them given back (Linux only).
  void Reserve(std::size_t bytes);
  void ReleaseReserve();
  std::string FinalPath() const;

  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;  // bytes written to the file (by the writing thread while it runs)
  long long reserved_ = 0;
  bool reserving_ = true;
  const ExportDirectory* directory_ = nullptr;  // none for the standard output
  std::string final_;
  std::string temporary_;
  bool force_ = false;
  std::atomic<bool> written_{true};

  // Writing behind: the buffers handed over and those written, kept for reuse.
  struct Handed {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0, capacity = 0;
  };
  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Handed> handed_;
  std::vector<std::unique_ptr<char[]>> spare_;  // each of kWriteBytes
  bool ending_ = false;
};

}  // namespace cli
