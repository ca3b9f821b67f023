// The core's Windows-1252 conversion against the platform's own code page 1252, and the console
// side of QRXCLI.EXE: text to the console's code page and paths to the ANSI code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "cabinet/windows1252.h"
#include "cabinet/windows1252_testing.h"
#include "platform/console/console.h"

namespace {

TEST(Windows1252Table, AgreesWithCodePage1252ForEveryByte) {
  for (int byte = 0; byte < 256; ++byte) {
    const char single = static_cast<char>(byte);
    wchar_t wide = 0;
    ASSERT_EQ(MultiByteToWideChar(1252, 0, &single, 1, &wide, 1), 1) << byte;
    EXPECT_EQ(cabinet::Windows1252Character(static_cast<unsigned char>(byte)), static_cast<char32_t>(wide))
        << "byte 0x" << std::hex << byte;
  }
}

// The console's text is written as UTF-16 or UTF-8 (qrxcli_console_test.sh); paths go through
// the ANSI code page.
TEST(Windows1252Table, ConsolePaths) {
  ASSERT_EQ(GetACP(), 1252u) << "paths here are in code page 1252";
  EXPECT_EQ(console::PathFromUtf8("C:\\caf\xC3\xA9\\\xE2\x82\xAC"), "C:\\caf\xE9\\\x80");
  EXPECT_EQ(console::PathToUtf8("C:\\caf\xE9\\\x80"), "C:\\caf\xC3\xA9\\\xE2\x82\xAC");
}

}  // namespace
