#include "app/cabinet_choice.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/settings_schema.h"

namespace {

std::string IniPath() {
  char directory[MAX_PATH];
  GetWindowsDirectoryA(directory, MAX_PATH);
  return std::string(directory) + "\\quarrix.ini";
}

class CabinetChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override { DeleteFileA(IniPath().c_str()); }
  void TearDown() override { DeleteFileA(IniPath().c_str()); }
};

TEST_F(CabinetChoiceTest, TheStoredWordChoosesTheCabinetAndItsKey) {
  struct Case {
    const char* ini;  // nullptr: no quarrix.ini at all
    cabinet::CabinetKind kind;
    const char* key;
  } cases[] = {
      {nullptr, cabinet::CabinetKind::Main, "Cab"},
      {"[Processing]\r\nCabinet=Main\r\n", cabinet::CabinetKind::Main, "Cab"},
      {"[Processing]\r\nAbortStatus=Nope\r\n", cabinet::CabinetKind::Main, "Cab"},
      {"[Processing]\r\nCabinet=Alias\r\n", cabinet::CabinetKind::Alias, "AliasCab"},
      {"[Processing]\r\nCabinet=Reserved\r\n", cabinet::CabinetKind::Reserved, "ResCab"},
      {"[Processing]\r\nCabinet=Aux\r\n", cabinet::CabinetKind::Aux, "AuxCab"},
      {"[Processing]\r\nCabinet=main\r\n", cabinet::CabinetKind::Aux, "AuxCab"},
      {"[Processing]\r\nCabinet=Mainframe\r\n", cabinet::CabinetKind::Aux, "AuxCab"},
  };
  for (const Case& c : cases) {
    const char* label = c.ini ? c.ini : "(no file)";
    DeleteFileA(IniPath().c_str());
    if (c.ini) {
      std::ofstream(IniPath(), std::ios::binary) << c.ini;
    }
    const cabinet::CabinetKind kind = ChooseCabinet();
    EXPECT_EQ(kind, c.kind) << label;
    EXPECT_STREQ(cabinet::IndexKey(kind).name, c.key) << label;
    EXPECT_STREQ(cabinet::IndexKey(kind).section, settings::kDirectorysSection) << label;
  }
}

}  // namespace
