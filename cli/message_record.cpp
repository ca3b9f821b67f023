#include "cli/message_record.h"

#include "cabinet/windows1252.h"
#include "cli/output_buffer.h"
#include "platform/console/console.h"
#include "platform/dosfs/dosfs.h"
#include "text/text.h"

namespace cli {
namespace {

constexpr std::string_view kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int Year(const cabinet::MessageDate& date) { return date.year + 1970; }

// 0 for Sunday. Days from the civil date (Howard Hinnant's algorithm); 1970-01-01 was a Thursday.
int Weekday(int year, int month, int day) {
  year -= month <= 2;
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const long days = static_cast<long>(era) * 146097 + dayOfEra - 719468;
  return static_cast<int>(((days % 7) + 11) % 7);
}

RecordField LocatedField(const char* name, const cabinet::FieldText& field) {
  return field.located ? TextField(name, Utf8UpToZero(field.text)) : RecordField{name, RecordField::Kind::Null, ""};
}

}  // namespace

std::string IsoDate(const cabinet::MessageDate& date) {
  if (!search::IsCalendarDate(date)) return std::string();
  char text[16];
  char* end = search::PutDecimal(Year(date), 4, '0', text);
  *end++ = '-';
  end = search::PutDecimal(date.month, 2, '0', end);
  *end++ = '-';
  end = search::PutDecimal(date.day, 2, '0', end);
  return std::string(text, end);
}

char* PutMailDate(const cabinet::MessageDate& date, char* out) {
  if (!search::IsCalendarDate(date)) return out;
  const int year = Year(date);
  out = Put(kWeekdays[Weekday(year, date.month, date.day)], out);
  out = Put(", ", out);
  out = search::PutDecimal(date.day, 2, '0', out);
  *out++ = ' ';
  out = Put(kMonths[date.month - 1], out);
  *out++ = ' ';
  out = search::PutDecimal(year, 4, '0', out);
  return Put(" 12:00:00 -0000", out);
}

char* PutMboxDate(const cabinet::MessageDate& date, char* out) {
  if (!search::IsCalendarDate(date)) return Put("Thu Jan  1 00:00:00 1970", out);
  const int year = Year(date);
  out = Put(kWeekdays[Weekday(year, date.month, date.day)], out);
  *out++ = ' ';
  out = Put(kMonths[date.month - 1], out);
  *out++ = ' ';
  out = search::PutDecimal(date.day, 2, ' ', out);
  out = Put(" 12:00:00 ", out);
  return search::PutDecimal(year, 4, '0', out);
}

std::string Utf8UpToZero(std::string_view cabinetText) {
  return cabinet::Windows1252ToUtf8(text::UpToZero(cabinetText));
}

std::string_view FileNameOf(std::string_view path) {
  const std::size_t separator = path.find_last_of(dosfs::kSeparator);
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

void PutFileKey(std::string_view folderReference, std::string_view fileName, char* out) {
  // FNV-1a, 64 bits, over the reference, a zero byte and the name.
  std::uint64_t hash = 14695981039346656037ull;
  const auto add = [&hash](unsigned char byte) { hash = (hash ^ byte) * 1099511628211ull; };
  for (char c : folderReference) add(static_cast<unsigned char>(c));
  add(0);
  for (char c : fileName) add(static_cast<unsigned char>(c));
  for (int i = kFileKeyLength - 1; i >= 0; --i, hash >>= 4) out[i] = "0123456789abcdef"[hash & 0xF];
}

std::vector<RecordField> RowRecord(const search::FoundMessage& message, search::DateOrder order) {
  const search::HitFields& hit = message.hit;
  return {
      TextField("folder", Utf8UpToZero(hit.folderName)),
      TextField("folder_reference", Utf8UpToZero(message.folder.reference)),
      TextField("second_header", Utf8UpToZero(hit.secondHeader)),
      TextField("subject", Utf8UpToZero(hit.subject)),
      TextField("date", search::ShownDate(hit, order)),
      OptionalTextField("date_iso", IsoDate(search::DateOf(hit))),
      TextField("date_kind", hit.received.Present() ? "received" : "sent"),
      TextField("path", console::PathToUtf8(std::string(hit.path))),
      NumberField("position", hit.position),
  };
}

std::vector<RecordField> MessageRecord(const search::FoundMessage& message, search::DateOrder order,
                                       const std::string& messageId) {
  std::vector<RecordField> fields = RowRecord(message, order);
  fields.push_back(NumberField("record_type", message.recordType));
  fields.push_back(LocatedField("author_name", message.texts.authorName));
  fields.push_back(LocatedField("author_address", message.texts.authorAddress));
  fields.push_back(LocatedField("recipient_name", message.texts.recipientName));
  fields.push_back(LocatedField("recipient_address", message.texts.recipientAddress));
  fields.push_back(OptionalTextField("sent_iso", IsoDate(message.hit.sent)));
  fields.push_back(OptionalTextField("received_iso", IsoDate(message.hit.received)));
  fields.push_back(TextField("message_id", messageId));
  fields.push_back(TextField("text", ExportText(message)));
  return fields;
}

std::string ExportText(const search::FoundMessage& message) {
  std::string text = message.texts.text.located ? Utf8UpToZero(message.texts.text.text) : std::string();
  std::size_t cr = text.find('\r');
  if (cr == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0;; cr = text.find('\r', at)) {
    if (cr == std::string::npos) {
      out.append(text, at, std::string::npos);
      return out;
    }
    out.append(text, at, cr - at);
    out += '\n';
    at = cr + 1 < text.size() && text[cr + 1] == '\n' ? cr + 2 : cr + 1;
  }
}

}  // namespace cli
