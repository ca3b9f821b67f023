#include "text/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/console/console.h"

namespace {

using namespace std::string_literals;

TEST(Text, UpToZero) {
  EXPECT_EQ(text::UpToZero(""), "");
  EXPECT_EQ(text::UpToZero("plain"), "plain");
  EXPECT_EQ(text::UpToZero("ab\0cd\0"s), "ab");
  EXPECT_EQ(text::UpToZero("\0ab"s), "");
  // A fixed field: its size ends it where no zero byte does, and bytes beyond it do not count.
  const char field[] = {'N', 'E', 'W', 'S', '\0', 'x'};
  EXPECT_EQ(text::UpToZero({field, 4}), "NEWS");
  EXPECT_EQ(text::UpToZero({field, sizeof field}), "NEWS");
}

TEST(Text, NextUtf8Character) {
  struct Case {
    std::string bytes;
    bool wellFormed;
    char32_t character;  // when well-formed; it is the whole of `bytes` then
  };
  const Case cases[] = {
      {"A", true, 'A'},
      {"\x7F", true, 0x7F},
      {"\xC2\x80", true, 0x80},
      {"\xDF\xBF", true, 0x7FF},
      {"\xE0\xA0\x80", true, 0x800},
      {"\xE2\x82\xAC", true, 0x20AC},
      {"\xED\x9F\xBF", true, 0xD7FF},
      {"\xEE\x80\x80", true, 0xE000},
      {"\xF0\x90\x80\x80", true, 0x10000},
      {"\xF4\x8F\xBF\xBF", true, 0x10FFFF},
      {"\x80", false, 0},      // a trail byte alone
      {"\xC0\xAF", false, 0},  // overlong forms
      {"\xC1\xBF", false, 0},
      {"\xE0\x9F\xBF", false, 0},
      {"\xF0\x8F\xBF\xBF", false, 0},
      {"\xED\xA0\x80", false, 0},  // surrogates
      {"\xED\xBF\xBF", false, 0},
      {"\xF4\x90\x80\x80", false, 0},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", false, 0},
      {"\xF8\x88\x80\x80\x80", false, 0},  // five-byte form
      {"\xFF", false, 0},
      {"\xC3(", false, 0},  // a lead byte without its trail
      {"\xE2\x82(", false, 0},
  };
  for (const Case& c : cases) {
    std::size_t at = 0;
    char32_t character = 0;
    EXPECT_EQ(text::NextUtf8Character(c.bytes, at, character), c.wellFormed) << testing::PrintToString(c.bytes);
    EXPECT_EQ(at, c.wellFormed ? c.bytes.size() : 0u) << testing::PrintToString(c.bytes);
    if (c.wellFormed) {
      EXPECT_EQ(character, c.character) << testing::PrintToString(c.bytes);
    }
  }
  // Cut short by the end of the view: the bytes after it do not complete the character.
  const std::string euro = "\xE2\x82\xAC";
  for (std::size_t size = 1; size < euro.size(); ++size) {
    std::size_t at = 0;
    char32_t character = 0;
    EXPECT_FALSE(text::NextUtf8Character(std::string_view(euro.data(), size), at, character)) << size;
    EXPECT_EQ(at, 0u);
  }
  // From the middle of a text, one character at a time.
  const std::string mixed = "a\xC3\xA9\xF0\x9F\x98\x80z";
  std::size_t at = 1;
  char32_t character = 0;
  ASSERT_TRUE(text::NextUtf8Character(mixed, at, character));
  EXPECT_EQ(character, 0xE9u);
  ASSERT_TRUE(text::NextUtf8Character(mixed, at, character));
  EXPECT_EQ(character, 0x1F600u);
  EXPECT_EQ(at, 7u);
}

// Every byte at every place of texts long enough for whole words, words cut short and the bytes
// after the last word: the run ends at the first byte that is not of its kind, and nowhere else.
TEST(Text, AsciiRunsEveryByteEverywhere) {
  for (int byte = 0; byte < 256; ++byte) {
    const bool ascii = byte < 0x80, printable = byte >= 0x20 && byte <= 0x7E;
    for (std::size_t length = 1; length <= 25; ++length) {
      for (std::size_t place = 0; place < length; ++place) {
        std::string bytes(length, 'x');
        bytes[place] = static_cast<char>(byte);
        ASSERT_EQ(text::AsciiLength(bytes), ascii ? length : place) << byte << " at " << place << " of " << length;
        ASSERT_EQ(text::PrintableAsciiLength(bytes), printable ? length : place)
            << byte << " at " << place << " of " << length;
      }
    }
  }
  EXPECT_EQ(text::AsciiLength(""), 0u);
  EXPECT_EQ(text::PrintableAsciiLength(""), 0u);
  // Neighbours whose carries and borrows cross into the next byte: the first stop still counts.
  EXPECT_EQ(text::PrintableAsciiLength("abcdef\x7F\xFF"), 6u);
  EXPECT_EQ(text::PrintableAsciiLength("abcd\x1F\x00\x20!"s), 4u);
  EXPECT_EQ(text::AsciiLength("abcdefg\x80\x7F\x7F\x7F\x7F\x7F\x7F\x7F"), 7u);
}

// Bytes that should be UTF-8 (paths as the disk spells them, among them) as the records show
// them: as they are when they are, else each byte that is not part of a well-formed character
// as U+FFFD.
TEST(Text, ValidUtf8KeepsWellFormedCharactersAndReplacesTheRest) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes, shown;
  };
  const Case cases[] = {
      {"", ""},
      {"/mail/NEWS", "/mail/NEWS"},
      {"/caf\xC3\xA9/\xF0\x9F\x98\x80", "/caf\xC3\xA9/\xF0\x9F\x98\x80"},
      {"/caf\xE9/x", "/caf" + replacement + "/x"},
      {"\xC0\xAF\xED\xA0\x80", replacement + replacement + replacement + replacement + replacement},
      {"a\xE2\x82", "a" + replacement + replacement},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console::ValidUtf8(c.bytes), c.shown) << testing::PrintToString(c.bytes);
    EXPECT_EQ(console::IsUtf8(c.bytes), c.bytes == c.shown) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
