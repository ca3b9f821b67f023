// Small tools on byte strings, shared by every layer: a string up to its zero byte, UTF-8
// read one character at a time, runs of ASCII found eight bytes at a time, and base64. It lies below
// everything else (the terminal's module under the cabinet's uses it too) and needs nothing but
// the standard library.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// `bytes` up to its first zero byte, or all of it: a string as a C string, or a fixed field
// of the cabinet, holds it.
std::string_view UpToZero(std::string_view bytes);

// The well-formed UTF-8 character at `at` (below `utf8.size()`): its code point in `c`, and `at`
// moved past it. False, with `at` left where it was, when the bytes there are not well-formed:
// overlong forms, surrogates, values beyond U+10FFFF and sequences cut short included.
bool NextUtf8Character(std::string_view utf8, std::size_t& at, char32_t& c);

// How many bytes `bytes` begins with that are ASCII (below 0x80).
std::size_t AsciiLength(std::string_view bytes);
// How many bytes `bytes` begins with that are printable ASCII (0x20 to 0x7E).
std::size_t PrintableAsciiLength(std::string_view bytes);

// `bytes` in base64 (RFC 4648, with padding), appended to `out`.
void AppendBase64(std::string_view bytes, std::string& out);

}  // namespace text
