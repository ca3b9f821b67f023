/*
 * Checks that ChooseCabinet turns the Cabinet word of the settings file into a cabinet kind, and
 * that IndexKey names the settings key and section for that kind. Each case starts without a
 * settings file, writes its own text if it has one, and then asks for the kind.
 */
#include "winbase/cabinet_choice.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "settings_file_support.h"
#include "winbase/settings_schema.h"

namespace {

class CabinetChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override { RemoveSettingsFile(); }
  void TearDown() override { RemoveSettingsFile(); }
};

TEST_F(CabinetChoiceTest, TheStoredWordChoosesTheCabinetAndItsKey) {
  // A missing file or missing word gives Main, but a word that is present has to match exactly:
  // "main" and "Mainframe" both end up as Aux.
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
    // Clears the file of the case before, which the case without a file depends on.
    RemoveSettingsFile();
    if (c.ini) {
      WriteSettingsFile(c.ini);
    }
    const cabinet::CabinetKind kind = ChooseCabinet();
    EXPECT_EQ(kind, c.kind) << label;
    EXPECT_STREQ(cabinet::IndexKey(kind).name, c.key) << label;
    EXPECT_STREQ(cabinet::IndexKey(kind).section, settings::kDirectorysSection) << label;
  }
}

}  // namespace
