#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "viewer/dump_entry.h"
#include "viewer/text_preparation.h"

namespace cli {
namespace {

const char kShowUsage[] = "usage: quarrix show [--american] PATH POSITION\n";
const char kShowHelp[] =
    "Prints the dump entry that \"Dump to File\" appends for the message at POSITION of the\n"
    "message file PATH (0: the file's single message; n: the n-th message of a thread file)\n"
    "with the header block on and the whole text: every line ends in CR LF, never CR CR LF.\n"
    "The text keeps its own lines; the breaks that only the dialog's word wrap adds are not made.\n"
    "  --american   the date as month/day/year (default day/month/year)\n";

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
  if (arguments.size() == 1 && IsHelpOption(arguments[0]))
    return PrintHelp("quarrix show", std::string(kShowUsage) + kShowHelp);
  // Options come before PATH; a PATH that begins with "-" is reached as "./-name".
  bool european = true;
  std::size_t at = 0;
  for (; at < arguments.size() && !arguments[at].empty() && arguments[at][0] == '-'; ++at) {
    if (arguments[at] != "--american") {
      std::fprintf(stderr, "quarrix show: %s\n", UnknownOption(arguments[at]).c_str());
      std::fputs(kShowUsage, stderr);
      return 2;
    }
    european = false;
  }
  std::int16_t position = 0;
  if (arguments.size() - at != 2 || !ParseShowPosition(arguments[at + 1], position)) {
    std::fputs(kShowUsage, stderr);
    return 2;
  }
  const std::string& path = arguments[at];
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

  // The dialog as it opens under the "Date Format" asked for, the dump header on, and the whole
  // text selected in a control that does not wrap.
  const viewer::DumpEntry entry = viewer::DumpEntryOf(
      message, european, true,
      viewer::ExportedText(prepared.text, 0, prepared.text.size(), viewer::UnwrappedLines(prepared.text)));
  return WriteOut(entry.FileBytes()) && FlushOut() ? 0 : OutputFailed("quarrix show");
}

}  // namespace cli
