// The core's own table of ANSI letters against the platform's character-class test.
#include <windows.h>

#include <gtest/gtest.h>

#include "search/ansi_letters.h"

namespace {

TEST(LetterTable, AgreesWithIsCharAlphaUnderCodePage1252) {
  ASSERT_EQ(GetACP(), 1252u) << "the letter table is that of code page 1252";
  int letters = 0;
  for (int byte = 0; byte < 256; ++byte) {
    const bool platform = IsCharAlphaA(static_cast<CHAR>(byte)) != FALSE;
    EXPECT_EQ(search::IsAnsiLetter(static_cast<unsigned char>(byte)), platform) << "byte 0x" << std::hex << byte;
    letters += platform ? 1 : 0;
  }
  EXPECT_EQ(letters, 126);
}

}  // namespace
