#include "viewer/hit_row.h"

namespace viewer {
namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::int16_t ParsePosition(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && IsSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // Unsigned arithmetic wraps modulo 2^32 like the 32-bit accumulation it stands for; the low
  // 16 bits kept at the end are those of the decimal number however long it is.
  std::uint32_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) value = value * 10u + static_cast<std::uint32_t>(text[at] - '0');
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

}  // namespace viewer
