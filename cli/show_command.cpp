/*
 * Prints one message of a message file, as a dump entry or, with --json, as a single object.
 * RunShow reads the options and the two operands, has the path spelt as on disk and reads the
 * message. From there MessageJson takes the fields as they were read, while the dump entry is
 * built from a prepared copy of the text. Errors go to standard error with exit code 2, and the
 * usage lines follow only when the command line itself is wrong.
 */
#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/message_record.h"
#include "cli/options.h"
#include "cli/text_codec.h"
#include "platform/console/console.h"
#include "platform/dosfs/dosfs.h"
#include "viewer/dump_entry.h"
#include "viewer/message_reader.h"
#include "viewer/text_preparation.h"

namespace cli {
namespace {

const char kIntro[] =
    "Prints the dump entry that \"Dump to File\" appends for the message at POSITION of the\n"
    "message file PATH (0: the file's single message; n: the n-th message of a thread file)\n"
    "with the header block on and the whole text: every line ends in CR LF, never CR CR LF.\n"
    "The text keeps its own lines; the breaks that only the dialog's word wrap adds are not made.\n"
    "PATH may be spelt as a result row gives it or as the disk does.\n";
const char kOutro[] =
    "--json fields: path, position, subject, author_name, author_address, recipient_name,\n"
    "recipient_address, message_id, sent_iso, received_iso, date, date_kind, message_count,\n"
    "previous_position, next_position, text (as stored, line ends as stored).\n"
    "The entry is printed in UTF-8 (under a locale whose character set is neither UTF-8 nor\n"
    "ASCII, as the cabinet's bytes, as with --raw); --json is UTF-8 always.\n"
    "Examples:\n"
    "  quarrix show ~/client/CAB/GARDEN/THREAD01.MSG 2\n"
    "  quarrix show --json ~/client/CAB/NEWS./MSG00001.MSG 0\n";

// The message as one object: its own fields, not the dialog's two-line ones.
std::string MessageJson(const std::string& path, const viewer::MessageView& message, bool european) {
  // Only `date` depends on `european`; sent_iso and received_iso are made from the message's two
  // times without it.
  const viewer::ShownDate shown = viewer::ShownDateOf(message, european);
  return JsonObject({
      TextField("path", console::PathToUtf8(path)),
      NumberField("position", message.position),
      TextField("subject", Utf8UpToZero(message.subject)),
      TextField("author_name", Utf8UpToZero(message.authorName)),
      TextField("author_address", Utf8UpToZero(message.authorAddress)),
      TextField("recipient_name", Utf8UpToZero(message.recipientName)),
      TextField("recipient_address", Utf8UpToZero(message.recipientAddress)),
      TextField("message_id", console::PathToUtf8(message.messageId)),
      OptionalTextField("sent_iso", IsoDate(message.sent)),
      OptionalTextField("received_iso", IsoDate(message.received)),
      TextField("date", shown.text),
      TextField("date_kind", message.received.Present() ? "received" : "sent"),
      NumberField("message_count", message.messageCount),
      NumberField("previous_position", message.prevPosition),
      NumberField("next_position", message.nextPosition),
      TextField("text", Utf8UpToZero(message.text)),
  });
}

// A position as the result list writes it: decimal digits, within the 16-bit position range.
bool ParseShowPosition(const std::string& text, std::int16_t& position) {
  // At most five digits keep `value` at 99999 or less, which fits even a 32-bit long. Leading
  // zeros count: "00002" gives 2, "000002" is refused.
  if (text.empty() || text.size() > 5) return false;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // "214" goes 2, 21, 214.
    value = value * 10 + (c - '0');
  }
  // "40000" has five digits and gets this far; it must be refused before the cast, which could not
  // hold it.
  if (value > INT16_MAX) return false;
  position = static_cast<std::int16_t>(value);
  return true;
}

// The end of an error line, after the path. RunShow does not ask for it on CannotOpen, where the
// failure's own reason says more.
const char* ErrorText(viewer::ReadMessageError error) {
  switch (error) {
    case viewer::ReadMessageError::CannotOpen:
    case viewer::ReadMessageError::NotMessageFile: return "not a message file";
    case viewer::ReadMessageError::NoSuchMessage: return "no message at this position";
    case viewer::ReadMessageError::None: break;
  }
  return "";
}

}  // namespace

int RunShow(const Arguments& arguments, const TextCodec& codec) {
  bool european = true;
  bool json = false;
  std::vector<std::string> operands;
  ArgumentReader reader(Command::Show, arguments);
  std::string usageError;
  // --help returns as soon as it is met, before the operands are counted, so it needs neither PATH
  // nor POSITION.
  for (Word word; reader.Next(word, usageError) && word.kind != Word::Kind::End;) {
    if (word.kind == Word::Kind::Operand)
      operands.push_back(word.written);
    else if (word.option->id == Option::Help)
      return PrintHelp("quarrix show", HelpOf(Command::Show, kIntro, kOutro));
    else if (word.option->id == Option::American)
      european = false;
    else if (word.option->id == Option::Json)
      json = true;
  }
  std::int16_t position = 0;
  // The count is tested first, so operands[1] is read only when it exists. An error from the
  // reader is kept and not replaced by one about the operands.
  if (usageError.empty() && (operands.size() != 2 || !ParseShowPosition(operands[1], position)))
    usageError = operands.size() != 2 ? "PATH and POSITION needed" : "POSITION is a number from 0 to 32767";
  if (!usageError.empty()) {
    Say("quarrix show: %s\n", usageError.c_str());
    // Passed as an argument, not as the format, so that a percent sign in the text is printed as
    // it stands.
    Say("%s", UsageOf(Command::Show).c_str());
    return 2;
  }
  // The path as the disk spells it, whichever spelling was given: the entry's identifier and
  // --json name the file the disk holds.
  const std::string path = dosfs::NativePath(codec.PathArgument(operands[0]));
  viewer::MessageView message;
  dosfs::ReadFailure failure;
  // `failure` counts even when the result is None: its kind TooLarge then means that the message
  // comes from only part of the file.
  const viewer::ReadMessageError error = viewer::ReadMessage(path, position, message, &failure);
  if (error == viewer::ReadMessageError::CannotOpen) {
    Say("quarrix show: %s: %s\n", path.c_str(), failure.Reason().c_str());
    return 2;
  }
  if (error != viewer::ReadMessageError::None) {
    Say("quarrix show: %s: %s\n", path.c_str(), ErrorText(error));
    return 2;
  }
  // A file larger than any message file is shown from what was read, and said so.
  const bool cut = failure.kind == dosfs::ReadFailure::Kind::TooLarge;
  // The message is still printed after this line; exit code 2 tells a script that the file was not
  // read whole.
  if (cut) Say("quarrix show: '%s' is %s\n", path.c_str(), failure.Reason(cabinet::kMessageFileRule.limit).c_str());
  // Returns before the text is prepared, so the object carries the text with its line ends as
  // stored.
  if (json) {
    // The flush belongs to the check: a write that only reached the stream's buffer can still fail
    // there.
    if (!WriteOut(MessageJson(path, message, european) + "\n") || !FlushOut()) return OutputFailed("quarrix show");
    return cut ? 2 : 0;
  }
  const viewer::PreparedText prepared = viewer::PrepareMessageText(message.text);
  if (prepared.result.transposeFailed || prepared.result.cleanFailed) {
    // When both steps failed, only the transposing line is printed. Nothing has gone to standard
    // output yet.
    Say("%s", prepared.result.transposeFailed ? "quarrix show: Out of Memory Transposing buffers.\n"
                                              : "quarrix show: Out of Memory cleaning buffers.\n");
    return 2;
  }

  // The dialog as it opens under the "Date Format" asked for, the dump header on, and the whole
  // text selected in a control that does not wrap.
  const viewer::DumpEntry entry = viewer::DumpEntryOf(
      message, european, true,
      viewer::ExportedText(prepared.text, 0, prepared.text.size(), viewer::UnwrappedLines(prepared.text)));
  // The entry is put together in the cabinet's bytes and converted in one go here, header and text
  // alike.
  if (!WriteOut(codec.FromCabinet(entry.FileBytes())) || !FlushOut()) return OutputFailed("quarrix show");
  return cut ? 2 : 0;
}

}  // namespace cli
