#include "cli/export/record_formatter.h"

#include <string_view>
#include <vector>

#include "cli/export/mail_format.h"
#include "cli/json.h"
#include "cli/message_record.h"
#include "platform/console/console.h"

namespace cli {
namespace {

// One field, quoted (its quotes doubled) when it holds a comma, a quote or a line end.
void AppendCsvField(std::string_view value, std::string& out) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(value);
    return;
  }
  out += '"';
  for (std::size_t at = 0; at < value.size();) {
    const std::size_t quote = value.find('"', at);
    const std::size_t end = quote == std::string_view::npos ? value.size() : quote + 1;
    out.append(value.substr(at, end - at));
    if (quote != std::string_view::npos) out += '"';
    at = end;
  }
  out += '"';
}

// RFC 4180: the fields (their names or their values), comma-separated, ended by CR LF.
std::string CsvLine(const std::vector<RecordField>& fields, bool names) {
  std::string line;
  for (const RecordField& field : fields) {
    if (&field != &fields.front()) line += ',';
    AppendCsvField(names ? field.name : console::ValidUtf8(field.value), line);
  }
  line += "\r\n";
  return line;
}

}  // namespace

RecordFormatter::RecordFormatter(const ExportOptions& options, search::DateOrder order)
    : format_(options.format), order_(order), headers_(options.domain, order) {}

void RecordFormatter::Format(const search::FoundMessage& message, std::string& out) const {
  StringOutput output(out);
  Write(message, output);
  output.Finish();
}

void RecordFormatter::Write(const search::FoundMessage& message, OutputBuffer& out) const {
  switch (format_) {
    case ExportFormat::Mbox: WriteMbox(message, out); break;
    case ExportFormat::Csv:
      out.Append(CsvLine(MessageRecord(message, order_, headers_.MessageId(message)), false));
      break;
    case ExportFormat::Jsonl:
      out.Append(JsonObject(MessageRecord(message, order_, headers_.MessageId(message))));
      out.Append("\n");
      break;
    case ExportFormat::Eml:
    case ExportFormat::Maildir:
    case ExportFormat::None: break;
  }
}

void RecordFormatter::WriteMbox(const search::FoundMessage& message, OutputBuffer& out) const {
  // Most texts hold no code and no line too long for 8bit: they are written as they are stored,
  // in one pass, held in the buffer and taken back when it meets either. A text too long to be
  // held (its UTF-8 may take three times its bytes), and one taken back, are prepared as the
  // program shows them and looked at first.
  constexpr std::size_t kHeldTextMost = 1 << 20;
  const std::string_view stored = message.texts.text.located ? message.texts.text.text : std::string_view();
  if (stored.size() <= kHeldTextMost) {
    out.Hold();
    headers_.Write(message, "\n", true, BodyEncoding::EightBit, out);
    if (AppendMboxBody(stored, true, out) == MboxBodyEnd::Written) {
      out.Release();
      out.Append("\n");
      return;
    }
    out.TakeBack();
  }
  std::string prepared;
  const std::string_view text = ShownText(message, prepared);
  const bool quoted = !IsEightBitMboxBody(text);
  headers_.Write(message, "\n", true, quoted ? BodyEncoding::QuotedPrintable : BodyEncoding::EightBit, out);
  if (quoted)
    AppendQuotedPrintable(ExportText(text), "\n", out);
  else
    AppendMboxBody(text, false, out);
  out.Append("\n");
}

std::string RecordFormatter::CsvHeaderLine() const {
  search::HitFields hit;
  search::MessageTexts texts;
  const cabinet::FolderRow folder;
  const search::FoundMessage none{hit, folder, 0, texts, {}};
  return CsvLine(MessageRecord(none, order_, ""), true);
}

}  // namespace cli
