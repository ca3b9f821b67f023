// Turning a result row (`HitRow`) back into the message it names: the message file's path and
// the message's position in that file, its last two tab-separated fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace viewer {

struct HitTarget {
  std::string path;      // empty when the row holds only one tab
  std::int16_t position = 0;  // 0: the file's single message; n >= 1: n-th message of a thread file
};

// The number at the start of `text` as atol reads it (leading white space, an optional sign,
// decimal digits up to the first non-digit; no digits give 0), taken as a signed 32-bit value
// and kept as its low 16 bits: "70000" gives 4464.
std::int16_t ParsePosition(const std::string& text);

// Position: the text after the last tab; path: the text between the last two tabs.
// std::nullopt when the row holds no tab at all.
std::optional<HitTarget> ParseHitRow(const std::string& row);

}  // namespace viewer
