#include <string>

#include "platform/console/console.h"
#include "text/text.h"

namespace console {

bool IsUtf8(std::string_view bytes) {
  char32_t character = 0;
  // Runs of ASCII are passed eight bytes at a time; each other character is decoded.
  for (std::size_t at = text::AsciiLength(bytes); at < bytes.size(); at += text::AsciiLength(bytes.substr(at))) {
    if (!text::NextUtf8Character(bytes, at, character)) return false;
  }
  return true;
}

std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  char32_t character = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    // A run of ASCII and well-formed characters is copied whole; each byte that begins no
    // character becomes U+FFFD.
    const std::size_t start = at;
    while ((at += text::AsciiLength(bytes.substr(at))) < bytes.size() &&
           text::NextUtf8Character(bytes, at, character)) {
    }
    out.append(bytes.substr(start, at - start));
    if (at < bytes.size()) {
      out += "\xEF\xBF\xBD";
      ++at;
    }
  }
  return out;
}

}  // namespace console
