/*
 * Turns one search hit into a line of tab-separated text, with its date in the wanted order and
 * its two header strings cut to their shown lengths.
 */
#include "search/hit_row_format.h"

#include <cstdio>

namespace search {
namespace {

// As "%s" would take it from a buffer of `limit` characters: up to the first zero byte.
std::string_view Shown(std::string_view text, std::size_t limit) {
  // The cut at the zero byte comes before the length limit, so bytes stored after the end of a
  // text never reach the row.
  std::size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  return text.substr(0, limit);
}

}  // namespace

std::string FormatDate(const cabinet::MessageDate& date, DateOrder order) {
  const int first = order == DateOrder::European ? date.day : date.month;
  const int second = order == DateOrder::European ? date.month : date.day;
  char text[32];
  // The year byte counts from 1970, so 26 prints as 1996 and -1 as 1969.
  std::snprintf(text, sizeof text, "%02d/%02d/%d", first, second, date.year + 1970);
  return text;
}

std::string MakeHitRow(const HitFields& fields, DateOrder order) {
  const bool received = fields.received.Present();
  std::string row;
  row.reserve(160);
  row.append(fields.folderName);
  row += '\t';
  row.append(Shown(fields.secondHeader, kSecondHeaderShown));
  row += '\t';
  row.append(Shown(fields.subject, kSubjectShown));
  row += '\t';
  row += FormatDate(received ? fields.received : fields.sent, order);
  row += received ? " (Rcv)" : " (Snd)";
  row += '\t';
  row.append(fields.path);
  row += '\t';
  row += std::to_string(fields.position);
  return row;
}

}  // namespace search
