#include "cabinet/windows1252.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "cabinet/windows1252_testing.h"
#include "text/text.h"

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
constexpr int EncodeUtf8(char32_t c, char* out) {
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

constexpr char32_t CharacterOfByte(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : static_cast<char32_t>(byte);
}

// Every byte's UTF-8 and its length, so that converting a byte is one look-up.
struct Utf8OfEachByte {
  struct Entry {
    char bytes[3] = {};
    unsigned char length = 0;
  };
  Entry of[256];
};

constexpr Utf8OfEachByte MakeUtf8OfEachByte() {
  Utf8OfEachByte table;
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t c = CharacterOfByte(static_cast<unsigned char>(byte));
    table.of[byte].length = static_cast<unsigned char>(EncodeUtf8(c, table.of[byte].bytes));  // below U+10000
  }
  return table;
}

constexpr Utf8OfEachByte kUtf8 = MakeUtf8OfEachByte();

// The byte for `c`, or -1 when Windows-1252 has none.
int ByteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == c) return 0x80 + i;
  }
  return -1;
}

}  // namespace

char32_t Windows1252Character(unsigned char byte) { return CharacterOfByte(byte); }

int Utf8OfByte(unsigned char byte, char* out) {
  std::memcpy(out, kUtf8.of[byte].bytes, 3);
  return kUtf8.of[byte].length;
}

namespace {

// The sixteen-byte blocks look at the line starts after every line end they meet; they are
// kept to a few compares.
constexpr std::size_t kMostLineStarts = 2;

// Converts the byte at `at` (not a zero byte), a line end or another byte that the blocks pass
// to it, moving both places on; false when what follows is a line that begins with one of
// `lineStarts`.
__attribute__((always_inline)) inline bool ConvertStop(const char*& at, const char* end, std::string_view lineStarts,
                                                       char*& write) {
  const auto byte = static_cast<unsigned char>(*at++);
  if (byte != '\r' && byte != '\n') {
    write += Utf8OfByte(byte, write);
    return true;
  }
  *write++ = '\n';
  if (byte == '\r' && at < end && *at == '\n') ++at;
  if (at == end) return true;
  for (char first : lineStarts) {
    if (*at == first) return false;
  }
  return true;
}

bool IsCode(char c) { return c == '@' || c == '\xAC'; }

// The watch of a conversion in locals, or nothing where there is no watch: the start of the
// output's line in hand.
template <bool kWatched>
struct LineWatch {
  explicit LineWatch(TextWatch*, const char*) {}
  bool StopsAt(const char*, const char*) { return false; }
  void Passed(const char*, const char*) {}
  bool TooLong(const char*) const { return false; }
  void Begins(const char*) {}
  void End(const char*) {}
};

template <>
struct LineWatch<true> {
  LineWatch(TextWatch* watch, char* out) : watch(*watch), lineStart(out - watch->column) {}
  // Whether the conversion stops at `at`, a stop other than a zero byte: a code, or the line
  // end of a line that is too long.
  bool StopsAt(const char* at, const char* write) {
    if (IsCode(*at)) return watch.code = watch.codes;
    if ((*at == '\r' || *at == '\n') && static_cast<std::size_t>(write - lineStart) > watch.longest)
      return watch.longLine = true;
    return false;
  }
  // The stop at `stop` was converted up to `write`.
  void Passed(const char* stop, const char* write) {
    if (*stop == '\r' || *stop == '\n') lineStart = write;
  }
  // Whether a line that ends at `lineEnd` is too long.
  bool TooLong(const char* lineEnd) const { return static_cast<std::size_t>(lineEnd - lineStart) > watch.longest; }
  void Begins(const char* start) { lineStart = start; }
  void End(const char* write) {
    watch.column = static_cast<std::size_t>(write - lineStart);
    watch.longLine = watch.longLine || watch.column > watch.longest;
  }
  TextWatch& watch;
  const char* lineStart;
};

#if defined(__x86_64__)
// The 16-byte shuffles that spread 8 bytes into UTF-8: for each 8-bit mask of the bytes above
// 0x9F, the places of their lead and trail bytes among the 16 interleaved ones (the lead byte
// alone for the others), in order, then zeros.
struct SpreadShuffles {
  unsigned char of[256][16];
};

constexpr SpreadShuffles MakeSpreadShuffles() {
  SpreadShuffles shuffles{};
  for (int mask = 0; mask < 256; ++mask) {
    int place = 0;
    for (int byte = 0; byte < 8; ++byte) {
      shuffles.of[mask][place++] = static_cast<unsigned char>(2 * byte);
      if ((mask >> byte) & 1) shuffles.of[mask][place++] = static_cast<unsigned char>(2 * byte + 1);
    }
    while (place < 16) shuffles.of[mask][place++] = 0x80;
  }
  return shuffles;
}

constexpr SpreadShuffles kSpreadShuffles = MakeSpreadShuffles();

// Bytes up to 0x7F stand as they are in UTF-8 and those from 0xA0 take two bytes (0xC2 or 0xC3,
// then the byte with bit 6 cleared). Writes the UTF-8 of a block of such bytes, whose bytes
// above 0x7F are marked in `high`: its lead and trail bytes interleaved, and the trail bytes of
// ASCII squeezed out by a shuffle for each half. Stores 32 bytes at most.
__attribute__((target("sse4.1,popcnt"), always_inline)) inline void Spread(__m128i block, unsigned high, char* write) {
  const __m128i highLeads =
      _mm_or_si128(_mm_set1_epi8(static_cast<char>(0xC2)), _mm_and_si128(_mm_srli_epi16(block, 6), _mm_set1_epi8(1)));
  // The bytes above 0x7F (their top bit set) take their lead byte.
  const __m128i leads = _mm_blendv_epi8(block, highLeads, block);
  const __m128i trails = _mm_and_si128(block, _mm_set1_epi8(static_cast<char>(0xBF)));
  const __m128i lowShuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSpreadShuffles.of[high & 0xFF]));
  const __m128i highShuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSpreadShuffles.of[high >> 8]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(write), _mm_shuffle_epi8(_mm_unpacklo_epi8(leads, trails), lowShuffle));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(write + 8 + __builtin_popcount(high & 0xFF)),
                   _mm_shuffle_epi8(_mm_unpackhi_epi8(leads, trails), highShuffle));
}

// Sixteen bytes at a time, on processors with SSE4.1 and POPCNT (asked once, at run time). The
// stops are the bytes below 0x0E (CR, LF and zero among them), 0x80 to 0x9F (which take a
// look-up) and, watched, the codes. A block without stops is spread whole; a block with a stop,
// the bytes up to it, the stop is converted on its own (a CR LF, most line ends, in a few
// steps) and the next block starts after it. The stores stay within the room: 32 bytes at most
// where 16 bytes or more are left to read. False
// when it stopped (at a zero byte, at a line that begins with one of `lineStarts`, or where the
// watch stops it), true when fewer than 16 bytes are left.
template <bool kWatched>
__attribute__((target("sse4.1,popcnt"))) bool Sse41Blocks(const char*& text, const char* end,
                                                          std::string_view lineStarts, char*& out,
                                                          LineWatch<kWatched>& watch) {
  const char* at = text;
  char* write = out;
  bool stopped = false;
  // The bytes up to 0x0D are those whose unsigned minimum with it is themselves.
  const __m128i lastControl = _mm_set1_epi8(0x0D), topThree = _mm_set1_epi8(static_cast<char>(0xE0));
  const __m128i c1Controls = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i codeSign = _mm_set1_epi8('@'), codeMarker = _mm_set1_epi8(static_cast<char>(0xAC));
  // The line starts to stop at; a zero byte stands for one not given, as the text ends there
  // anyway.
  const char firstStart = lineStarts.empty() ? '\0' : lineStarts[0];
  const char secondStart = lineStarts.size() < 2 ? firstStart : lineStarts[1];
  while (end - at >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(block));
    __m128i stopBytes = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(block, lastControl), block),
                                     _mm_cmpeq_epi8(_mm_and_si128(block, topThree), c1Controls));
    if constexpr (kWatched)
      stopBytes =
          _mm_or_si128(stopBytes, _mm_or_si128(_mm_cmpeq_epi8(block, codeSign), _mm_cmpeq_epi8(block, codeMarker)));
    const auto stops = static_cast<unsigned>(_mm_movemask_epi8(stopBytes));
    if (stops == 0) {
      Spread(block, high, write);
      write += 16 + __builtin_popcount(high);
      at += 16;
      continue;
    }
    const int plain = __builtin_ctz(stops);
    const unsigned plainHigh = high & ((1u << plain) - 1);
    Spread(block, plainHigh, write);
    write += plain + __builtin_popcount(plainHigh);
    at += plain;
    if (at[0] == '\r' && end - at >= 2 && at[1] == '\n' && !watch.TooLong(write)) {
      // Most line ends, at once.
      *write++ = '\n';
      at += 2;
      watch.Begins(write);
      if (at != end && (*at == firstStart || *at == secondStart)) {
        stopped = true;
        break;
      }
      continue;
    }
    const char* const stop = at;
    if (*at == 0 || watch.StopsAt(at, write)) {
      stopped = true;
      break;
    }
    const bool goesOn = ConvertStop(at, end, lineStarts, write);
    watch.Passed(stop, write);
    if (!goesOn) {
      stopped = true;
      break;
    }
  }
  text = at;
  out = write;
  return !stopped;
}

bool HaveSse41() {
  static const bool have = __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("popcnt");
  return have;
}
#endif

template <bool kWatched>
const char* ConvertText(const char* text, const char* end, std::string_view lineStarts, char*& out,
                        TextWatch* textWatch) {
  assert(lineStarts.size() <= kMostLineStarts && "Windows1252TextToUtf8 takes at most two line starts");
  const char* at = text;
  LineWatch<kWatched> watch(textWatch, out);
#if defined(__x86_64__)
  if (lineStarts.size() <= kMostLineStarts && HaveSse41() && !Sse41Blocks(at, end, lineStarts, out, watch)) {
    watch.End(out);
    return at;
  }
#endif
  while (at < end) {
    const char c = *at;
    if (c != '\r' && c != '\n' && c != 0 && !(kWatched && IsCode(c))) {
      out += Utf8OfByte(static_cast<unsigned char>(c), out);
      ++at;
      continue;
    }
    const char* const stop = at;
    if (c == 0 || watch.StopsAt(at, out)) break;
    const bool goesOn = ConvertStop(at, end, lineStarts, out);
    watch.Passed(stop, out);
    if (!goesOn) break;
  }
  watch.End(out);
  return at;
}

}  // namespace

const char* Windows1252TextToUtf8(const char* text, const char* end, std::string_view lineStarts, char*& out) {
  return ConvertText<false>(text, end, lineStarts, out, nullptr);
}

const char* Windows1252TextToUtf8(const char* text, const char* end, std::string_view lineStarts, char*& out,
                                  TextWatch& watch) {
  return ConvertText<true>(text, end, lineStarts, out, &watch);
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end) {
    // ASCII runs are copied whole.
    const std::size_t ascii = text::AsciiLength(std::string_view(at, static_cast<std::size_t>(end - at)));
    out.append(at, ascii);
    at += ascii;
    if (at < end) {
      char utf8[3];
      out.append(utf8, static_cast<std::size_t>(Utf8OfByte(static_cast<unsigned char>(*at++), utf8)));
    }
  }
  return out;
}

EncodeResult Utf8ToWindows1252(std::string_view utf8, std::string& bytes) {
  bytes.clear();
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t c = 0;
    if (!text::NextUtf8Character(utf8, at, c)) return {EncodeError::NotUtf8, 0};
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
