// The Windows-1252 <-> UTF-8 conversions over all 256 bytes.
#include <gtest/gtest.h>

#include <set>
#include <string>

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

}  // namespace
