#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "viewer/dump_entry.h"
#include "viewer/text_preparation.h"

namespace cli {
namespace {

const char kShowUsage[] =
    "usage: quarrix show PATH POSITION\n"
    "Prints the dump entry that \"Dump to File\" appends for the message at POSITION of the\n"
    "message file PATH (0: the file's single message; n: the n-th message of a thread file),\n"
    "with the header block and the whole text, CR LF line ends.\n";

// A position as the result list writes it: decimal digits, within the 16-bit position range.
bool ParseShowPosition(const std::string& text, std::int16_t& position) {
  if (text.empty() || text.size() > 5) return false;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > INT16_MAX) return false;
  position = static_cast<std::int16_t>(value);
  return true;
}

const char* ErrorText(viewer::ReadMessageError error) {
  switch (error) {
    case viewer::ReadMessageError::CannotOpen: return "cannot open the file";
    case viewer::ReadMessageError::NotMessageFile: return "not a message file";
    case viewer::ReadMessageError::NoSuchMessage: return "no message at this position";
    case viewer::ReadMessageError::None: break;
  }
  return "";
}

}  // namespace

int RunShow(const Arguments& arguments) {
  if (arguments.size() == 1 && IsHelpOption(arguments[0])) {
    std::fputs(kShowUsage, stdout);
    return 0;
  }
  std::int16_t position = 0;
  if (arguments.size() != 2 || !ParseShowPosition(arguments[1], position)) {
    std::fputs(kShowUsage, stderr);
    return 2;
  }
  const std::string& path = arguments[0];
  viewer::MessageView message;
  const viewer::ReadMessageError error = viewer::ReadMessage(path, position, message);
  if (error != viewer::ReadMessageError::None) {
    std::fprintf(stderr, "quarrix show: %s: %s\n", path.c_str(), ErrorText(error));
    return 2;
  }
  const viewer::PreparedText prepared = viewer::PrepareMessageText(message.text);
  if (prepared.result.transposeFailed || prepared.result.cleanFailed) {
    std::fputs(prepared.result.transposeFailed ? "quarrix show: Out of Memory Transposing buffers.\n"
                                               : "quarrix show: Out of Memory cleaning buffers.\n",
               stderr);
    return 2;
  }

  // The dialog as it opens under the default "Date Format" (European), the dump header on, and
  // the whole text selected in a control that does not wrap.
  const viewer::DumpEntry entry = viewer::DumpEntryOf(
      message, true, true,
      viewer::ExportedText(prepared.text, 0, prepared.text.size(), viewer::UnwrappedLines(prepared.text)));
  const std::string bytes = entry.FileBytes();
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
    std::fputs("quarrix show: cannot write the output\n", stderr);
    return 2;
  }
  return 0;
}

}  // namespace cli
