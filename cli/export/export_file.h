// One file of an export, written under a temporary name beside its final name and renamed to it
// by Commit, so that the final name only ever holds a finished file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "cli/output_buffer.h"
#include "platform/dosfs/owned.h"

namespace cli {

class ExportFile : public OutputBuffer {
 public:
  // Destroyed uncommitted, it removes the temporary file.
  ~ExportFile() override;

  // False with `error` set when the file exists (and `force` is not given) or cannot be made.
  bool Open(const std::filesystem::path& final, bool force, std::string& error);

  // False once a write failed.
  bool Good() const { return written_; }

  // Bytes made elsewhere (a worker's messages): a large run of them is written as it stands.
  bool Write(std::string_view bytes);

  // Writes what is buffered, closes the file and gives it its final name.
  bool Commit(std::string& error);

 private:
  // An export is hundreds of megabytes for a big cabinet: it is written a mebibyte at a time.
  static constexpr std::size_t kWriteBytes = 1 << 20;

  char* MakeRoom(std::size_t bytes) override;
  void Flush();
  void WriteOut(std::string_view bytes);
  // Blocks reserved ahead of the writes, and what is left of them given back (Linux only).
  void Reserve(std::size_t bytes);
  void ReleaseReserve();

  dosfs::OwnedStream file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;  // bytes written to the file
  long long reserved_ = 0;
  bool reserving_ = true;
  std::filesystem::path final_;
  std::filesystem::path temporary_;
  bool written_ = true;
};

}  // namespace cli
