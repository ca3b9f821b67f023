/*
 * Scans and converts byte strings, keeping no state between calls. Bytes are widened as unsigned,
 * since a signed char from 0x80 up would compare as negative. The two ASCII counters share
 * RunLength and differ only in their stop tests, one for a word and one for a byte.
 */
#include "text/text.h"

#include <cstdint>

#include "text/eight_bytes.h"

namespace text {
namespace {

// The length of the run of bytes at the start of `bytes` that are not stops: eight bytes at a
// time while `HasStop` (exact: nonzero when one of a word's eight bytes is a stop) finds none,
// then one at a time by `IsStop`.
template <typename HasStop, typename IsStop>
std::size_t RunLength(std::string_view bytes, HasStop hasStop, IsStop isStop) {
  std::size_t at = 0;
  for (; bytes.size() - at >= 8; at += 8) {
    // The word test tells only that a stop is among these eight bytes; the loop below finds which,
    // and also takes a tail shorter than eight.
    if (hasStop(Load8(bytes.data() + at))) break;
  }
  while (at < bytes.size() && !isStop(static_cast<unsigned char>(bytes[at]))) ++at;
  return at;
}

}  // namespace

// Without a zero, find gives npos and substr takes everything; the result still points into the
// caller's bytes.
std::string_view UpToZero(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

bool NextUtf8Character(std::string_view utf8, std::size_t& at, char32_t& c) {
  const auto byte = [&utf8](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  const unsigned char lead = byte(at);
  int more = 0;
  char32_t code = 0, minimum = 0;
  if (lead < 0x80) {
    c = lead;
    ++at;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    code = lead & 0x1F, more = 1, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    code = lead & 0x0F, more = 2, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    code = lead & 0x07, more = 3, minimum = 0x10000;
  } else {
    return false;
  }
  // The bytes left include the lead, so a character with two more needs at least three.
  if (utf8.size() - at <= static_cast<std::size_t>(more)) return false;
  for (int i = 1; i <= more; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return false;
    code = (code << 6) | (next & 0x3F);
  }
  // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  c = code;
  at += more + 1;
  return true;
}

std::size_t AsciiLength(std::string_view bytes) {
  return RunLength(
      bytes, [](std::uint64_t word) { return word & kHighBits; }, [](unsigned char c) { return c >= 0x80; });
}

std::size_t PrintableAsciiLength(std::string_view bytes) {
  return RunLength(bytes, NotPrintableBytes, [](unsigned char c) { return c < 0x20 || c > 0x7E; });
}

void AppendBase64(std::string_view bytes, std::string& out) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t count = bytes.size() - at < 3 ? bytes.size() - at : 3;
    // A lone M (0x4D) becomes 0x4D0000, whose first two digits are 19 and 16, giving TQ==.
    unsigned long group = 0;
    for (std::size_t i = 0; i < 3; ++i)
      group = group << 8 | (i < count ? static_cast<unsigned char>(bytes[at + i]) : 0u);
    for (std::size_t i = 0; i < 4; ++i) out += i <= count ? kDigits[(group >> (18 - 6 * i)) & 0x3F] : '=';
  }
}

}  // namespace text
