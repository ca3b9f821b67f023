#include "cabinet/windows1252.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace cabinet {
namespace {

// 0x80 to 0x9F; every other byte is the code point of the same value.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

// `c` in UTF-8, written to `out` (room for 4 bytes); the number of bytes.
int EncodeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// The next character of `utf8` at `at`, moving `at` past it; false when the bytes there are
// not well-formed UTF-8 (overlong forms, surrogates and values beyond U+10FFFF included).
bool NextCharacter(std::string_view utf8, std::size_t& at, char32_t& c) {
  const auto byte = [&utf8](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  const unsigned char lead = byte(at);
  int more = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    c = lead;
    ++at;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    c = lead & 0x1F, more = 1, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    c = lead & 0x0F, more = 2, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    c = lead & 0x07, more = 3, minimum = 0x10000;
  } else {
    return false;
  }
  if (at + more >= utf8.size()) return false;
  for (int i = 1; i <= more; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return false;
    c = (c << 6) | (next & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  at += more + 1;
  return true;
}

// The byte for `c`, or -1 when Windows-1252 has none.
int ByteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == c) return 0x80 + i;
  }
  return -1;
}

}  // namespace

char32_t Windows1252Character(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : static_cast<char32_t>(byte);
}

int Utf8OfByte(unsigned char byte, char* out) {
  return EncodeUtf8(Windows1252Character(byte), out);  // below U+10000: at most 3 bytes
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  AppendWindows1252AsUtf8(bytes, out);
  return out;
}

void AppendWindows1252AsUtf8(std::string_view bytes, std::string& out) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end) {
    // ASCII runs are copied whole: eight bytes at a time while none has its high bit set.
    const char* run = at;
    for (std::uint64_t word; end - at >= 8; at += 8) {
      std::memcpy(&word, at, 8);
      if (word & 0x8080808080808080ull) break;
    }
    while (at < end && static_cast<unsigned char>(*at) < 0x80) ++at;
    out.append(run, static_cast<std::size_t>(at - run));
    if (at < end) {
      char utf8[3];
      out.append(utf8, static_cast<std::size_t>(Utf8OfByte(static_cast<unsigned char>(*at++), utf8)));
    }
  }
}

EncodeResult Utf8ToWindows1252(std::string_view utf8, std::string& bytes) {
  bytes.clear();
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t c = 0;
    if (!NextCharacter(utf8, at, c)) return {EncodeError::NotUtf8, 0};
    const int byte = ByteOf(c);
    if (byte < 0) return {EncodeError::Unrepresentable, c};
    bytes += static_cast<char>(byte);
  }
  return {};
}

std::string CharacterName(char32_t character) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
  return name;
}

std::string Utf8Of(char32_t character) {
  char utf8[4];
  return std::string(utf8, static_cast<std::size_t>(EncodeUtf8(character, utf8)));
}

}  // namespace cabinet
