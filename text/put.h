// Short copies written in place, without a call for the few bytes most of them are.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace text {

// Writes `bytes` at `out`, which has room for them; returns the end of them. Most are a few
// bytes (names, dates, line ends): up to 16 they are copied in two moves that may overlap, not
// by a call.
inline char* Put(std::string_view bytes, char* out) {
  const std::size_t size = bytes.size();
  const char* const from = bytes.data();
  if (size >= 8 && size <= 16) {
    std::uint64_t first, last;
    std::memcpy(&first, from, 8);
    std::memcpy(&last, from + size - 8, 8);
    std::memcpy(out, &first, 8);
    std::memcpy(out + size - 8, &last, 8);
  } else if (size >= 4 && size < 8) {
    std::uint32_t first, last;
    std::memcpy(&first, from, 4);
    std::memcpy(&last, from + size - 4, 4);
    std::memcpy(out, &first, 4);
    std::memcpy(out + size - 4, &last, 4);
  } else if (size > 16) {
    std::memcpy(out, from, size);
  } else {
    for (std::size_t i = 0; i < size; ++i) out[i] = from[i];
  }
  return out + size;
}

}  // namespace text
