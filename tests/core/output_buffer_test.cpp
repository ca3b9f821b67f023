// Held output: bytes written while held stay in the buffer however often it is emptied, and are
// either taken back, leaving no trace, or let go on in their place.
#include <gtest/gtest.h>

#include <string>

#include "cli/export/export_file.h"
#include "cli/output_buffer.h"
#include "tests/core/test_support.h"

namespace {

// Some bytes, then `held` bytes held (written a piece at a time, so that the buffer is emptied
// under them), then a last piece: what reaches the output.
template <typename Output>
void WriteHeld(Output& out, const std::string& before, const std::string& held, bool takeBack) {
  out.Append(before);
  out.Hold();
  for (std::size_t at = 0; at < held.size(); at += 5000) out.Append(held.substr(at, 5000));
  if (takeBack)
    out.TakeBack();
  else
    out.Release();
  out.Append("end");
}

std::string Bytes(std::size_t size, char first) {
  std::string bytes(size, ' ');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(first + i % 23);
  return bytes;
}

// Sizes about the string output's own buffer (16 KiB) and the export file's (1 MiB), below,
// across and far beyond them.
constexpr std::size_t kBefore[] = {0, 10, 16000, 1048570};
constexpr std::size_t kHeld[] = {0, 7, 16384, 40000, 3 << 20};

TEST(OutputBufferTest, HeldBytesAreTakenBackOrKeptInPlace) {
  for (const std::size_t beforeSize : kBefore) {
    for (const std::size_t heldSize : kHeld) {
      for (const bool takeBack : {true, false}) {
        const std::string before = Bytes(beforeSize, 'a'), held = Bytes(heldSize, 'A');
        const std::string expected = before + (takeBack ? "" : held) + "end";
        std::string joined;
        cli::StringOutput string(joined);
        WriteHeld(string, before, held, takeBack);
        string.Finish();
        EXPECT_TRUE(joined == expected) << beforeSize << " then " << heldSize << (takeBack ? " taken back" : " kept");

        testsupport::ScratchDirectory scratch;
        cli::ExportDirectory directory;
        std::string error;
        ASSERT_TRUE(directory.Open(scratch.Root(), error)) << error;
        cli::ExportFile file;
        ASSERT_TRUE(file.Open(directory, "out.mbox", false, error)) << error;
        WriteHeld(file, before, held, takeBack);
        ASSERT_TRUE(file.Commit(error)) << error;
        EXPECT_TRUE(testsupport::ReadFile(scratch.Path("out.mbox")) == expected)
            << beforeSize << " then " << heldSize << (takeBack ? " taken back" : " kept");
      }
    }
  }
}

}  // namespace
