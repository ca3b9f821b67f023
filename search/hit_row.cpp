#include "search/hit_row.h"

#include <cstring>

#include "text/text.h"

namespace search {
namespace {

// As "%s" would take it from a buffer of `limit` characters: up to the first zero byte.
std::string_view Shown(std::string_view text, std::size_t limit) { return text::UpToZero(text).substr(0, limit); }

// "00" to "99".
struct DigitPairs {
  char of[100][2];
};

constexpr DigitPairs MakeDigitPairs() {
  DigitPairs pairs{};
  for (int n = 0; n < 100; ++n) {
    pairs.of[n][0] = static_cast<char>('0' + n / 10);
    pairs.of[n][1] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}

constexpr DigitPairs kDigitPairs = MakeDigitPairs();

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// FormatDate's text at `out`; returns its end.
char* PutDate(const cabinet::MessageDate& date, DateOrder order, char* out) {
  const int first = order == DateOrder::European ? date.day : date.month;
  const int second = order == DateOrder::European ? date.month : date.day;
  out = PutTwoDigits(first, out);
  *out++ = '/';
  out = PutTwoDigits(second, out);
  *out++ = '/';
  return PutYear(date.year + 1970, out);
}

// FormatDate's text, appended to `text`.
void AppendDate(std::string& text, const cabinet::MessageDate& date, DateOrder order) {
  char buffer[kShownDateRoom];
  text.append(buffer, static_cast<std::size_t>(PutDate(date, order, buffer) - buffer));
}

// ShownDate's text, appended to `text`.
void AppendShownDate(std::string& text, const HitFields& fields, DateOrder order) {
  char buffer[kShownDateRoom];
  text.append(buffer, static_cast<std::size_t>(PutShownDate(fields, order, buffer) - buffer));
}

}  // namespace

char* PutDecimal(int value, int width, char pad, char* out) {
  char digits[12];
  int count = 0;
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int padding = width - count - (value < 0 ? 1 : 0);
  // Blanks stand before the sign, zeros after it.
  for (; pad != '0' && padding > 0; --padding) *out++ = pad;
  if (value < 0) *out++ = '-';
  for (; padding > 0; --padding) *out++ = '0';
  while (count > 0) *out++ = digits[--count];
  return out;
}

char* PutTwoDigits(int value, char* out) {
  if (value < 0 || value > 99) return PutDecimal(value, 2, '0', out);
  std::memcpy(out, kDigitPairs.of[value], 2);
  return out + 2;
}

char* PutYear(int year, char* out) {
  std::memcpy(out, kDigitPairs.of[year / 100], 2);
  std::memcpy(out + 2, kDigitPairs.of[year % 100], 2);
  return out + 4;
}

bool IsCalendarDay(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap);
}

bool IsCalendarDate(const cabinet::MessageDate& date) {
  return date.Present() && IsCalendarDay(date.year + 1970, date.month, date.day);
}

long DateNumber(const cabinet::MessageDate& date) {
  return IsCalendarDate(date) ? (date.year + 1970L) * 10000 + date.month * 100 + date.day : 0;
}

const cabinet::MessageDate& DateOf(const HitFields& fields) {
  return fields.received.Present() ? fields.received : fields.sent;
}

std::string FormatDate(const cabinet::MessageDate& date, DateOrder order) {
  std::string text;
  AppendDate(text, date, order);
  return text;
}

char* PutShownDate(const HitFields& fields, DateOrder order, char* out) {
  out = PutDate(DateOf(fields), order, out);
  const char* const mark = fields.received.Present() ? " (Rcv)" : " (Snd)";
  std::memcpy(out, mark, 6);
  return out + 6;
}

std::string ShownDate(const HitFields& fields, DateOrder order) {
  std::string text;
  AppendShownDate(text, fields, order);
  return text;
}

std::string MakeHitRow(const HitFields& fields, DateOrder order) {
  std::string row;
  row.reserve(160);
  row.append(fields.folderName);
  row += '\t';
  row.append(Shown(fields.secondHeader, kSecondHeaderShown));
  row += '\t';
  row.append(Shown(fields.subject, kSubjectShown));
  row += '\t';
  AppendShownDate(row, fields, order);
  row += '\t';
  row.append(fields.path);
  row += '\t';
  row += std::to_string(fields.position);
  return row;
}

std::int16_t ParsePosition(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && IsSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // Unsigned arithmetic wraps modulo 2^32 like the 32-bit accumulation it stands for; the low
  // 16 bits kept at the end are those of the decimal number however long it is.
  std::uint32_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    value = value * 10u + static_cast<std::uint32_t>(text[at] - '0');
  if (negative) value = 0u - value;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}

// The whole row, the whole path and the whole position field are taken, however long: a row of a
// long cabinet directory can pass 159 characters and its path 79, and a path cut there would name
// a different file.
std::optional<HitTarget> ParseHitRow(const std::string& row) {
  const std::size_t lastTab = row.rfind('\t');
  if (lastTab == std::string::npos) return std::nullopt;
  HitTarget target;
  target.position = ParsePosition(row.substr(lastTab + 1));
  if (lastTab > 0) {
    const std::size_t pathTab = row.rfind('\t', lastTab - 1);
    if (pathTab != std::string::npos) target.path = row.substr(pathTab + 1, lastTab - pathTab - 1);
  }
  return target;
}

}  // namespace search
