// A `HitRow`: one row of the result list, six tab-separated fields, the last two (the message
// file's path and the message's position) hidden beyond the list's width. The search builds it
// and the result list's commands take it apart again: both sides of the format live here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cabinet/message_file.h"

namespace search {

enum class DateOrder { European, American };

inline constexpr std::size_t kSecondHeaderShown = 20;  // characters of S2 in the row
inline constexpr std::size_t kSubjectShown = 22;       // characters of S1 in the row

struct HitFields {
  std::string_view folderName;    // the display name of the folder row
  std::string_view secondHeader;  // S2, cut here at its first zero byte and to 20 characters
  std::string_view subject;       // S1, cut here at its first zero byte and to 22 characters
  cabinet::MessageDate sent;
  cabinet::MessageDate received;
  std::string_view path;  // folder directory, separator, file name
  long position = 0;      // 0, or n for the n-th message of a thread file
};

// `value` in decimal at `out`, as printf's "%0*d" (pad '0') or "%*d" (pad ' ') writes it with
// `width`; returns the end. Rows and exports write a date for every message: printf cost more
// than the rest of a row.
char* PutDecimal(int value, int width, char pad, char* out);
// `value` as "%02d" writes it; returns the end. The day and the month of a date, taken two
// digits at a time for the 0 to 99 that nearly every date holds.
char* PutTwoDigits(int value, char* out);
// A stored date's year (1842 to 2097: its byte counts from 1970) in its four digits; returns
// the end.
char* PutYear(int year, char* out);

// "%02d/%02d/%d": day, month, year in the European order; month, day, year in the American.
std::string FormatDate(const cabinet::MessageDate& date, DateOrder order);

// The row's date field: the receipt date with " (Rcv)" when its day byte is nonzero, else the
// sent date with " (Snd)".
std::string ShownDate(const HitFields& fields, DateOrder order);
// The most bytes of ShownDate's text ("-128/-128/2097 (Rcv)").
inline constexpr std::size_t kShownDateRoom = 24;
// ShownDate's text at `out`, which has room for kShownDateRoom bytes; returns its end.
char* PutShownDate(const HitFields& fields, DateOrder order, char* out);

// Whether the stored date names a day of the calendar (present, month 1 to 12, a day the month
// has). Dates that do not are shown as stored in the rows, and left out elsewhere.
bool IsCalendarDate(const cabinet::MessageDate& date);
// Whether month `month` of `year` has a day `day`.
bool IsCalendarDay(int year, int month, int day);
// The date as the number yyyymmdd (1996-03-05: 19960305), which orders dates as the calendar
// does; 0 when it is not a calendar date.
long DateNumber(const cabinet::MessageDate& date);
// The date a row is dated by: the receipt date, or else the sent date.
const cabinet::MessageDate& DateOf(const HitFields& fields);

// The row is as long as its fields make it; nothing is cut beyond the two header strings.
std::string MakeHitRow(const HitFields& fields, DateOrder order);

// What a row names: the message file's path and the message's position in it.
struct HitTarget {
  std::string path;           // empty when the row holds only one tab
  std::int16_t position = 0;  // 0: the file's single message; n >= 1: n-th message of a thread file
};

// The number at the start of `text` as atol reads it (leading white space, an optional sign,
// decimal digits up to the first non-digit; no digits give 0), taken as a signed 32-bit value
// and kept as its low 16 bits: "70000" gives 4464.
std::int16_t ParsePosition(const std::string& text);

// Position: the text after the last tab; path: the text between the last two tabs.
// std::nullopt when the row holds no tab at all.
std::optional<HitTarget> ParseHitRow(const std::string& row);

}  // namespace search
