#include "viewer/dump_entry.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/dosfs/dosfs.h"

namespace viewer {
namespace {

constexpr std::size_t kHeaderFieldLength = 48;

std::string HeaderField(const std::string& text) { return text.substr(0, kHeaderFieldLength); }

// The identifier is cut to its field length first, then before its first "There".
std::string MessageIdField(const std::string& text) {
  std::string field = HeaderField(text);
  return field.substr(0, field.find("There"));
}

// Writes `text` into `out` with every line end one CR LF: a bare LF gains its CR, and the CRs
// right before an LF become one (a text can hold CR CR LF; the file never does). `out` has room
// for twice the text's length.
std::size_t PutCrLfLineEnds(const std::string& text, char* out) {
  std::size_t length = 0;
  for (char c : text) {
    if (c == '\n') {
      while (length > 0 && out[length - 1] == '\r') --length;
      out[length++] = '\r';
    }
    out[length++] = c;
  }
  return length;
}

}  // namespace

DumpEntry DumpEntryOf(const MessageView& message, bool european, bool headerOn, std::string exportedText) {
  DumpEntry entry;
  entry.headerOn = headerOn;
  entry.subject = message.subject;
  entry.recipient = message.recipient;
  entry.author = message.author;
  entry.messageId = message.messageId;
  entry.receiptDate = ShownDateOf(message, european).text;
  entry.exportedText = std::move(exportedText);
  return entry;
}

std::string DumpEntry::Text() const {
  std::string text = "\n\n******* Extracted from Message Thread *******\n";
  if (headerOn) {
    text += "Subject: " + subject;
    text += "\nTo: " + HeaderField(recipient);
    text += "\nFrom: " + HeaderField(author);
    text += "\nMessage Id: " + MessageIdField(messageId);
    text += "\nReceipt Date " + HeaderField(receiptDate);
    text += "\nTEXT FOLLOWS :\n";
  }
  return text + exportedText;
}

std::string DumpEntry::FileBytes() const { return WithCrLfLineEnds(Text()); }

std::string WithCrLfLineEnds(const std::string& text) {
  std::string out(text.size() * 2, '\0');
  out.resize(PutCrLfLineEnds(text, out.data()));
  return out;
}

std::string ExportedText(const std::string& text, std::size_t selectionStart, std::size_t selectionEnd,
                         const std::vector<DisplayedLine>& lines) {
  if (lines.empty()) return std::string();
  selectionEnd = std::min(selectionEnd, text.size());
  selectionStart = std::min(selectionStart, selectionEnd);
  // The line holding a position is the last one starting at or before it, as EM_LINEFROMCHAR says.
  auto lineOf = [&lines](std::size_t position) {
    auto after = std::upper_bound(lines.begin(), lines.end(), position,
                                  [](std::size_t value, const DisplayedLine& line) { return value < line.start; });
    return after == lines.begin() ? std::size_t{0} : static_cast<std::size_t>(after - lines.begin()) - 1;
  };
  const std::size_t first = lineOf(selectionStart);
  const std::size_t last = lineOf(selectionEnd);
  std::string exported;
  for (std::size_t index = first; index <= last; ++index) {
    const DisplayedLine& line = lines[index];
    const std::size_t from = std::max(line.start, selectionStart);
    const std::size_t to = std::min({line.start + line.length, selectionEnd, text.size()});
    if (from < to) exported.append(text, from, to - from);
    if (index != last) exported += "\r\n";
  }
  return exported;
}

std::vector<DisplayedLine> UnwrappedLines(const std::string& text) {
  std::vector<DisplayedLine> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back({start, end - start});
    start = end + 2;
  }
  lines.push_back({start, text.size() - start});
  return lines;
}

DumpResult AppendDumpEntry(const std::string& path, const DumpEntry& entry, const WorkBufferAllocator& allocate) {
  // Opened before the buffer is taken, so a file that did not exist is left behind empty when
  // the buffer cannot be had.
  dosfs::OwnedStream file(std::fopen(dosfs::NativePath(path).c_str(), "ab"));
  if (!file) return DumpResult::CannotOpen;
  const std::string text = entry.Text();
  std::unique_ptr<char[]> bytes = allocate(text.size() * 2 + 1);
  if (!bytes) return DumpResult::OutOfMemory;
  const std::size_t length = PutCrLfLineEnds(text, bytes.get());
  const bool written = std::fwrite(bytes.get(), 1, length, file.Get()) == length;
  // A full disk may show only when the buffered bytes are flushed at the close.
  const bool closed = file.Close();
  return written && closed ? DumpResult::Appended : DumpResult::CannotWrite;
}

}  // namespace viewer
