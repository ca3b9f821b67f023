// One `DumpEntry` of the dump file: the banner, an optional header block and the exported text;
// how the exported text is taken from the text control's displayed lines; and appending an
// entry to the dump file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "viewer/message_reader.h"
#include "viewer/work_buffer.h"

namespace viewer {

struct DumpEntry {
  bool headerOn = false;
  // The header texts exactly as the dialog holds them; Text() makes the cuts.
  std::string subject;    // the dialog's subject (at most 89 characters, cut by the reader)
  std::string recipient;  // the texts of the four header controls
  std::string author;
  std::string messageId;
  std::string receiptDate;
  std::string exportedText;  // see ExportedText

  // The entry with "\n" for the line breaks of its own rows and the exported text as it stands.
  std::string Text() const;
  // The bytes the dump file receives: Text() with every line end written as CR LF.
  std::string FileBytes() const;
};

// The entry of a message as ReadMessage gave it, with its date as the dialog shows it
// (ShownDateOf) and `exportedText` as the user's selection gave it (see ExportedText). The
// Message Detail dialog and `quarrix show` build their entries here.
DumpEntry DumpEntryOf(const MessageView& message, bool european, bool headerOn, std::string exportedText);

// Every LF of `text`, with the CRs right before it, becomes one CR LF: a bare LF gains its CR,
// CR LF stays, CR CR LF loses a CR. A CR elsewhere stays.
std::string WithCrLfLineEnds(const std::string& text);

// One line as the text control displays it, as EM_LINEINDEX and EM_LINELENGTH report it: where
// it starts in the control's text and how many characters it shows (a word-wrapped line counts
// its trailing blank; a hard line stops before its CR LF).
struct DisplayedLine {
  std::size_t start = 0;
  std::size_t length = 0;
};

// The selection [selectionStart, selectionEnd) of `text` taken line by line: for every
// displayed line from the one holding selectionStart to the one holding selectionEnd, the part
// inside the selection, with CR LF after every line but the last. A selection that ends at the
// very start of a line ends with a line break and nothing of that line. `lines` are in order.
std::string ExportedText(const std::string& text, std::size_t selectionStart, std::size_t selectionEnd,
                         const std::vector<DisplayedLine>& lines);

// The hard lines of `text` (split at its CR LF pairs), as a control that never wraps shows them.
std::vector<DisplayedLine> UnwrappedLines(const std::string& text);

enum class DumpResult {
  Appended,
  CannotOpen,   // "Unable to open your Dump File"; nothing written
  OutOfMemory,  // "Not enough memory to create file"; a file that did not exist is left empty
  CannotWrite,  // "Unable to write to your Dump File"; what reached the file stays
};

// Appends the entry's FileBytes() to the dump file at `path`, creating the file when it does
// not exist.
DumpResult AppendDumpEntry(const std::string& path, const DumpEntry& entry,
                           const WorkBufferAllocator& allocate = AllocateWorkBuffer);

}  // namespace viewer
