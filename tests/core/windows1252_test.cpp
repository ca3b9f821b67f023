// The Windows-1252 <-> UTF-8 conversions over all 256 bytes.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cabinet/windows1252.h"

namespace {

// The bytes 0x80 to 0x9F and their characters, written out as UTF-8 text; every other byte
// stands for the code point of its own value. The undefined five are the C1 controls.
const char* const kHighBytes[32] = {
    "€",      "\u0081", "‚", "ƒ", "„", "…", "†", "‡", "ˆ", "‰", "Š", "‹", "Œ", "\u008D", "Ž", "\u008F",
    "\u0090", "‘",      "’", "“", "”", "•", "–", "—", "˜", "™", "š", "›", "œ", "\u009D", "ž", "Ÿ",
};

std::string Expected(int byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighBytes[byte - 0x80];
  return cabinet::Utf8Of(static_cast<char32_t>(byte));
}

TEST(Windows1252, EveryByteBothWays) {
  std::set<std::string> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string single(1, static_cast<char>(byte));
    const std::string utf8 = cabinet::Windows1252ToUtf8(single);
    EXPECT_EQ(utf8, Expected(byte)) << byte;
    std::string back;
    const cabinet::EncodeResult result = cabinet::Utf8ToWindows1252(utf8, back);
    EXPECT_EQ(result.error, cabinet::EncodeError::None) << byte;
    EXPECT_EQ(back, single) << byte;
    seen.insert(utf8);
  }
  EXPECT_EQ(seen.size(), 256u);
  EXPECT_EQ(cabinet::Utf8Of(0x20AC), "€");
  EXPECT_EQ(cabinet::Utf8Of(0x1F600), "\xF0\x9F\x98\x80");
}

TEST(Windows1252, TextOfManyBytes) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  std::string back;
  EXPECT_EQ(cabinet::Utf8ToWindows1252(cabinet::Windows1252ToUtf8(all), back).error, cabinet::EncodeError::None);
  EXPECT_EQ(back, all);
  EXPECT_EQ(cabinet::Windows1252ToUtf8("caf\xE9 \xAC"
                                       "basket"),
            "café ¬basket");
}

TEST(Windows1252, CharactersItCannotHoldAndTextThatIsNotUtf8) {
  struct Case {
    const char* utf8;
    cabinet::EncodeError error;
    char32_t character;
    const char* before;  // what was converted before the error
  };
  const Case cases[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC", cabinet::EncodeError::None, 0, "caf\xE9 \x80"},
      {"price \xE2\x82\xAD", cabinet::EncodeError::Unrepresentable, 0x20AD, "price "},
      {"\xF0\x9F\x98\x80", cabinet::EncodeError::Unrepresentable, 0x1F600, ""},
      {"\xC4\x80", cabinet::EncodeError::Unrepresentable, 0x0100, ""},
      {"ab\xE9", cabinet::EncodeError::NotUtf8, 0, "ab"},          // a Windows-1252 byte
      {"\xC0\xAF", cabinet::EncodeError::NotUtf8, 0, ""},          // overlong
      {"\xED\xA0\x80", cabinet::EncodeError::NotUtf8, 0, ""},      // a surrogate
      {"\xE2\x82", cabinet::EncodeError::NotUtf8, 0, ""},          // cut short
      {"\xF4\x90\x80\x80", cabinet::EncodeError::NotUtf8, 0, ""},  // beyond U+10FFFF
  };
  for (const Case& c : cases) {
    std::string bytes;
    const cabinet::EncodeResult result = cabinet::Utf8ToWindows1252(c.utf8, bytes);
    EXPECT_EQ(result.error, c.error) << c.utf8;
    EXPECT_EQ(result.character, c.character) << c.utf8;
    EXPECT_EQ(bytes, c.before) << c.utf8;
  }
  EXPECT_EQ(cabinet::CharacterName(0x20AD), "U+20AD");
  EXPECT_EQ(cabinet::CharacterName(0x1F600), "U+1F600");
}

// What Windows1252TextToUtf8 makes of `text`, the plain way: each byte converted on its own up
// to the first zero byte, CR LF and lone CR made LF; and where it must stop: each line start
// (after a line end) whose first byte is '>' or 'F'.
struct Lines {
  std::string utf8;
  std::vector<std::size_t> stops;
};

Lines ExpectedLines(const std::string& text) {
  Lines lines;
  bool lineStart = false;
  for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
    if (lineStart && (text[i] == '>' || text[i] == 'F')) lines.stops.push_back(i);
    lineStart = text[i] == '\r' || text[i] == '\n';
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lines.utf8 += lineStart ? std::string("\n") : cabinet::Windows1252ToUtf8(text.substr(i, 1));
  }
  return lines;
}

// The converter called again after each stop, into room of exactly 3 bytes a byte (the
// sanitizer build finds a write beyond it).
Lines ConvertedLines(const std::string& text, std::string_view lineStarts = ">F") {
  Lines lines;
  std::vector<char> room(3 * text.size());
  char* write = room.data();
  const char* at = text.data();
  const char* const end = at + text.size();
  while ((at = cabinet::Windows1252TextToUtf8(at, end, lineStarts, write)) != end && *at != '\0')
    lines.stops.push_back(static_cast<std::size_t>(at - text.data()));
  lines.utf8.assign(room.data(), write);
  return lines;
}

void ExpectConvertedAsExpected(const std::string& text) {
  const Lines expected = ExpectedLines(text), converted = ConvertedLines(text);
  ASSERT_EQ(converted.utf8, expected.utf8) << testing::PrintToString(text);
  ASSERT_EQ(converted.stops, expected.stops) << testing::PrintToString(text);
}

TEST(Windows1252, TextToUtf8Lines) {
  const std::string text = "caf\xE9 \x93quoted\x94\r\n>From x\rFrom y\nFrom\r\rz\t\x81";
  const Lines converted = ConvertedLines(text + std::string(1, '\0') + "after the end");
  EXPECT_EQ(converted.utf8, "café “quoted”\n>From x\nFrom y\nFrom\n\nz\t\xC2\x81");
  EXPECT_EQ(converted.stops, (std::vector<std::size_t>{15, 23, 30}));
  EXPECT_EQ(ConvertedLines("").utf8, "");
}

// Every byte at every place of a text up to 64 bytes long, among plain ASCII and among bytes
// that take two bytes in UTF-8: whole blocks, blocks cut short by a stop, and the bytes after
// the last whole block.
TEST(Windows1252, TextToUtf8LinesEveryByteEverywhere) {
  for (const char filler : {'x', '\xE9'}) {
    for (int byte = 0; byte < 256; ++byte) {
      for (std::size_t length = 1; length <= 64; ++length) {
        for (std::size_t place = 0; place < length; ++place) {
          std::string text(length, filler);
          text[place] = static_cast<char>(byte);
          ExpectConvertedAsExpected(text);
        }
      }
    }
  }
}

// Texts of the bytes that matter side by side: line ends of both kinds and runs of them, the
// bytes that stop a line, the look-up bytes 0x80 to 0x9F, letters above 0x9F, zero bytes.
TEST(Windows1252, TextToUtf8LinesOfManyStops) {
  const std::string bytes("ab>F\r\n\x80\x9D\x9F\xA0\xE9\xFF\t\x7F \0", 16);
  std::mt19937 random(14);
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 100, ' ');
    for (char& c : text) c = bytes[random() % (round % 2 ? bytes.size() : bytes.size() - 1)];
    ExpectConvertedAsExpected(text);
  }
}

// What a watched conversion makes of `text` given in two calls split at `split`, the plain way:
// the converted bytes up to where it stops (a zero byte, a code when codes are watched, the line
// end of a line longer than `longest`, or the split when the line in hand is already longer),
// the place of the stop, why, and the length of the last line written.
struct Watched {
  std::string utf8;
  std::size_t stop = 0;
  bool code = false, longLine = false;
  std::size_t column = 0;
  bool operator==(const Watched& other) const {
    return utf8 == other.utf8 && stop == other.stop && code == other.code && longLine == other.longLine &&
           column == other.column;
  }
};

void PrintTo(const Watched& watched, std::ostream* out) {
  *out << testing::PrintToString(watched.utf8) << " stop " << watched.stop << (watched.code ? " code" : "")
       << (watched.longLine ? " long line" : "") << " column " << watched.column;
}

Watched ExpectedWatched(const std::string& text, bool codes, std::size_t longest, std::size_t split) {
  Watched watched;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != '\0'; ++i) {
    if (i == split && watched.column > longest) break;
    const char c = text[i];
    if (codes && (c == '@' || c == '\xAC')) {
      watched.code = true;
      break;
    }
    if (c == '\r' || c == '\n') {
      if (watched.column > longest) break;
      watched.utf8 += '\n';
      watched.column = 0;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    const std::string utf8 = cabinet::Windows1252ToUtf8(text.substr(i, 1));
    watched.utf8 += utf8;
    watched.column += utf8.size();
  }
  watched.stop = i;
  watched.longLine = watched.column > longest;
  return watched;
}

// The watched converter, given the text in two calls split at `split` (not inside a CR LF).
Watched ConvertedWatched(const std::string& text, bool codes, std::size_t longest, std::size_t split) {
  std::vector<char> room(3 * text.size() + 1);
  char* write = room.data();
  cabinet::TextWatch watch;
  watch.codes = codes;
  watch.longest = longest;
  const char* at = text.data();
  const char* const middle = at + split;
  at = cabinet::Windows1252TextToUtf8(at, middle, "", write, watch);
  if (at == middle && !watch.code && !watch.longLine)
    at = cabinet::Windows1252TextToUtf8(at, text.data() + text.size(), "", write, watch);
  Watched watched;
  watched.utf8.assign(room.data(), write);
  watched.stop = static_cast<std::size_t>(at - text.data());
  watched.code = watch.code;
  watched.longLine = watch.longLine;
  watched.column = watch.column;
  return watched;
}

// The watch on the texts of the bytes that matter: codes, line ends, zero bytes, the look-up
// bytes, letters of two bytes in UTF-8, in lines just shorter and just longer than allowed,
// given in one call or split in two.
TEST(Windows1252, TextToUtf8WatchedForCodesAndLongLines) {
  const std::string withZero("@\xAC\r\n\0\x80\x9D\xE9xyz", 11);
  const std::string withoutZero = "@\xAC\r\n\x80\x9D\xE9xyzxyzxyzxyzxyz";
  std::mt19937 random(19);
  for (int round = 0; round < 30000; ++round) {
    const std::string& bytes = round % 3 == 0 ? withZero : withoutZero;
    std::string text(random() % 120, ' ');
    for (char& c : text) c = bytes[random() % bytes.size()];
    const bool codes = round % 2 == 0;
    const std::size_t longest = random() % 24;
    std::size_t split = text.empty() ? 0 : random() % (text.size() + 1);
    if (split > 0 && split < text.size() && text[split - 1] == '\r' && text[split] == '\n') ++split;
    ASSERT_EQ(ConvertedWatched(text, codes, longest, split), ExpectedWatched(text, codes, longest, split))
        << testing::PrintToString(text) << (codes ? " codes" : "") << " longest " << longest << " split " << split;
  }
  // A line of exactly the longest passes; one byte more stops at its line end.
  const std::string line = std::string(990, 'x') + "\xE9\xE9\xE9\xE9";
  EXPECT_FALSE(ConvertedWatched(line + "\r\nnext", true, 998, 0).longLine);
  EXPECT_EQ(ConvertedWatched(line + "y\r\nnext", true, 998, 0).stop, 995u);
  EXPECT_TRUE(ConvertedWatched(line + "y\r\nnext", true, 998, 0).longLine);
}

// A CR LF at every place of texts of up to 70 bytes, the next line beginning with a byte that
// stops it or not, its line just short enough or too long for the watch.
TEST(Windows1252, TextToUtf8LineEndsEverywhere) {
  for (const char filler : {'x', '\xE9'}) {
    for (std::size_t length = 2; length <= 70; ++length) {
      for (std::size_t place = 0; place + 1 < length; ++place) {
        for (const char next : {'x', 'F', '>', '\r', '\xE9', '\x80', '@', '\0'}) {
          std::string text(length, filler);
          text[place] = '\r';
          text[place + 1] = '\n';
          if (place + 2 < length) text[place + 2] = next;
          ExpectConvertedAsExpected(text);
          const std::size_t lineBytes = filler == 'x' ? place : 2 * place;
          for (const std::size_t longest : {lineBytes - 1, lineBytes, std::size_t{1000}}) {
            if (longest > 1000) continue;
            ASSERT_EQ(ConvertedWatched(text, true, longest, length), ExpectedWatched(text, true, longest, length))
                << testing::PrintToString(text) << " longest " << longest;
          }
        }
      }
    }
  }
}

// Three line starts are one too many: a debug build stops at once; a release build converts
// the text as asked, stopping at each of them, also where sixteen bytes at a time would run.
TEST(Windows1252DeathTest, TextToUtf8TakesAtMostTwoLineStarts) {
  const std::string text = "one line of some length\r\n>two\nFthree\nxfour\nfive and the last line";
  Lines converted;
  EXPECT_DEBUG_DEATH(converted = ConvertedLines(text, ">Fx"), "at most two line starts");
#if defined(NDEBUG)
  EXPECT_EQ(converted.utf8, "one line of some length\n>two\nFthree\nxfour\nfive and the last line");
  EXPECT_EQ(converted.stops, (std::vector<std::size_t>{25, 30, 37}));
#endif
}

}  // namespace
