/*
 * Turns a found message into named fields for scripts, and into the dates and text an export
 * writes. MessageRecord extends RowRecord, and both build on the same helpers for dates and header
 * strings. The body passes through ShownText, which prepares it only when a scan finds a code in
 * it, and then through ExportText, which converts it to UTF-8 and unifies its line ends. The mail
 * and mbox date writers fill the caller's buffer and return the end of what they wrote, so calls
 * chain without measuring lengths.
 */
#include "cli/message_record.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cabinet/windows1252.h"
#include "cli/output_buffer.h"
#include "platform/console/console.h"
#include "platform/dosfs/dosfs.h"
#include "text/text.h"
#include "viewer/text_preparation.h"

namespace cli {
namespace {

// The date writers copy exactly three bytes of a name, so each entry here and in kMonths must stay
// three letters long. Sunday stands first to match Weekday().
constexpr std::string_view kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The stored year counts from 1970, so 1996 is held as 26.
int Year(const cabinet::MessageDate& date) { return date.year + 1970; }

// 0 for Sunday. Days from the civil date (Howard Hinnant's algorithm); 1970-01-01 was a Thursday.
int Weekday(int year, int month, int day) {
  // January and February count as the end of the year before, which puts a leap day last in its
  // year.
  year -= month <= 2;
  // Division truncates toward zero; taking 399 off a negative year makes it round down instead, so
  // yearOfEra stays within 0 to 399.
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  // March is month 0 here. (153 * m + 2) / 5 gives the days before month m: 31 for April, 61 for
  // May.
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const long days = static_cast<long>(era) * 146097 + dayOfEra - 719468;
  // The remainder may be negative, from -6 to 6; adding 11 makes it positive and puts day 0 on 4,
  // Thursday. 1996-03-05 is day 9560: remainder 5, 16 % 7 = 2, Tuesday.
  return static_cast<int>(((days % 7) + 11) % 7);
}

// Keeps a field that was not located (Null) apart from one that was located but is empty (a text
// of no characters).
RecordField LocatedField(const char* name, const cabinet::FieldText& field) {
  return field.located ? TextField(name, Utf8UpToZero(field.text)) : RecordField{name, RecordField::Kind::Null, ""};
}

}  // namespace

std::string IsoDate(const cabinet::MessageDate& date) {
  if (!search::IsCalendarDate(date)) return std::string();
  char text[16];
  // The dashes, month and day take six of the sixteen bytes, leaving ten for the year.
  char* end = search::PutYear(Year(date), text);
  *end++ = '-';
  end = search::PutTwoDigits(date.month, end);
  *end++ = '-';
  end = search::PutTwoDigits(date.day, end);
  return std::string(text, end);
}

// Every export writes two of these for each message: the words are copied whole, three bytes
// at a time, and the numbers taken two digits at a time.
char* PutMailDate(const cabinet::MessageDate& date, char* out) {
  if (!search::IsCalendarDate(date)) return out;
  const int year = Year(date);
  std::memcpy(out, kWeekdays[Weekday(year, date.month, date.day)].data(), 3);
  out = search::PutTwoDigits(date.day, Put(", ", out + 3));
  *out++ = ' ';
  // The index month - 1 depends on the calendar check at the top.
  std::memcpy(out, kMonths[date.month - 1].data(), 3);
  out[3] = ' ';
  return Put(" 12:00:00 -0000", search::PutYear(year, out + 4));
}

char* PutMboxDate(const cabinet::MessageDate& date, char* out) {
  // Unlike PutMailDate, this writes a date in either case, so a separator line is never left
  // without one.
  if (!search::IsCalendarDate(date)) return Put("Thu Jan  1 00:00:00 1970", out);
  const int year = Year(date);
  std::memcpy(out, kWeekdays[Weekday(year, date.month, date.day)].data(), 3);
  out[3] = ' ';
  std::memcpy(out + 4, kMonths[date.month - 1].data(), 3);
  out[7] = ' ';
  search::PutTwoDigits(date.day, out + 8);
  // asctime pads the day with a blank, not a zero: "05" becomes " 5".
  if (date.day < 10) out[8] = ' ';
  return search::PutYear(year, Put(" 12:00:00 ", out + 10));
}

// The result points into `hit` and lives no longer than it does. The year limit applies to both
// dates, and null means neither passed.
const cabinet::MessageDate* MailDateOf(const search::HitFields& hit) {
  for (const cabinet::MessageDate* date : {&hit.received, &hit.sent}) {
    if (search::IsCalendarDate(*date) && Year(*date) >= 1900) return date;
  }
  return nullptr;
}

std::string Utf8UpToZero(std::string_view cabinetText) {
  return cabinet::Windows1252ToUtf8(text::UpToZero(cabinetText));
}

// The result is a view into `path`; it is empty when the path ends in a separator.
std::string_view FileNameOf(std::string_view path) {
  const std::size_t separator = path.find_last_of(dosfs::kSeparator);
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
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
  // The row's fields come first, so both kinds of record begin with the same names in the same
  // order.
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

namespace {

// `text` up to its first zero byte; `codes` tells whether an "@" or a 0xAC lies before it. One
// pass over the text, sixteen bytes at a time where the processor allows.
std::string_view UpToZeroFindingCodes(std::string_view text, bool& codes) {
  codes = false;
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), code = _mm_set1_epi8('@'), marker = _mm_set1_epi8('\xAC');
  // The loop stops at the first block with a code, since from then on only the text's end is still
  // wanted.
  for (; text.size() - at >= 16 && !codes; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
    const unsigned found = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, code), _mm_cmpeq_epi8(bytes, marker))));
    if (zeros) {
      // The lowest set bit of `zeros`, less one, masks the bytes before the first zero. With that
      // zero at byte 5, 32 - 1 = 31 keeps bytes 0 to 4, so a code behind the zero does not count.
      codes = (found & ((zeros & (0u - zeros)) - 1)) != 0;
      return text.substr(0, at + static_cast<std::size_t>(__builtin_ctz(zeros)));
    }
    codes = found != 0;
  }
  // The block that ended the loop held no zero byte, so its code does lie within the text; the end
  // is still to be found.
  if (codes) return text::UpToZero(text);
#endif
  // Handles the last bytes, fewer than sixteen, or the whole text without SSE2.
  for (; at < text.size() && text[at] != '\0'; ++at) codes = codes || text[at] == '@' || text[at] == '\xAC';
  return text.substr(0, at);
}

}  // namespace

// The view refers either to the message's own bytes or to `prepared`, so both must outlive it.
std::string_view ShownText(const search::FoundMessage& message, std::string& prepared) {
  if (!message.texts.text.located) return std::string_view();
  bool codes = false;
  const std::string_view text = UpToZeroFindingCodes(message.texts.text.text, codes);
  // Without an "@" or a 0xAC the preparation only makes line ends CR LF, which the export's
  // conversion makes LF again.
  if (!codes) return text;
  prepared = viewer::PrepareMessageText(std::string(text)).text;
  return prepared;
}

std::string ExportText(std::string_view shownText) {
  std::string text = cabinet::Windows1252ToUtf8(shownText);
  std::size_t cr = text.find('\r');
  if (cr == std::string::npos) return text;
  std::string out;
  // Line ends only shrink or keep their length, so this room suffices.
  out.reserve(text.size());
  for (std::size_t at = 0;; cr = text.find('\r', at)) {
    if (cr == std::string::npos) {
      out.append(text, at, std::string::npos);
      return out;
    }
    out.append(text, at, cr - at);
    out += '\n';
    // The bound is tested first because a CR may be the last byte. "a\r\nb\rc" becomes "a\nb\nc":
    // `at` moves to 3 past the pair, then to 5 past the lone CR.
    at = cr + 1 < text.size() && text[cr + 1] == '\n' ? cr + 2 : cr + 1;
  }
}

std::string ExportText(const search::FoundMessage& message) {
  // Must live until the conversion is done, as the shown text may be a view into it.
  std::string prepared;
  return ExportText(ShownText(message, prepared));
}

}  // namespace cli
