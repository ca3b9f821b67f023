// Building a `HitRow`: one row of the result list, six tab-separated fields, the last two
// (the message file's path and the message's position) hidden beyond the list's width.
#pragma once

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
  std::string_view path;          // folder directory, separator, file name
  long position = 0;              // 0, or n for the n-th message of a thread file
};

// "%02d/%02d/%d": day, month, year in the European order; month, day, year in the American.
std::string FormatDate(const cabinet::MessageDate& date, DateOrder order);

// The receipt date with " (Rcv)" when its day byte is nonzero, else the sent date with " (Snd)".
// The row is as long as its fields make it; nothing is cut beyond the two header strings.
std::string MakeHitRow(const HitFields& fields, DateOrder order);

}  // namespace search
