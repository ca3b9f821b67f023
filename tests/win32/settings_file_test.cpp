/*
 * Checks SettingsFile against a real quarrix.ini from both sides: some tests write raw text and
 * read it through GetString, another writes through WriteString and looks at the raw text. The
 * fixture removes the file around each test, so each starts from no settings at all. Together they
 * pin down defaults, cutting by capacity, letter case, the order of written lines and the report
 * of a failed write.
 */
#include "winbase/settings_file.h"
#include "settings_file_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

class SettingsFileTest : public ::testing::Test {
 protected:
  // Removing beforehand as well covers a file left by a run that ended before its TearDown.
  void SetUp() override { RemoveSettingsFile(); }
  void TearDown() override { RemoveSettingsFile(); }
};

TEST_F(SettingsFileTest, WithoutAFileEveryKeyReadsItsDefault) {
  struct Case {
    settings::Key key;
    int capacity;
    const char* expected;
  } cases[] = {
      {settings::kDumpfile, settings::capacity::kPath, "default.txt"},
      {settings::kHeader, settings::capacity::kHeaderForDump, "Nope"},
      {settings::kCab, settings::capacity::kPath, "default"},
      {settings::kAuxCab, settings::capacity::kPath, "default"},
      {settings::kAliasCab, settings::capacity::kPath, "default"},
      {settings::kResCab, settings::capacity::kPath, "default"},
      {settings::kAbortStatus, settings::capacity::kAbortStatusForSearch, "Nope"},
      {settings::kCabinet, settings::capacity::kCabinetForSearchWindow, "Main"},
      {settings::kSoundAndAnimation, settings::capacity::kSoundAndAnimation, "Yup"},
      {settings::kDateFormat, settings::capacity::kDateFormat, "European"},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsFile::GetString(c.key, c.capacity), c.expected) << c.key.name;
  EXPECT_EQ(GetFileAttributesA(SettingsFilePath().c_str()), INVALID_FILE_ATTRIBUTES)
      << "reading must not create the file";
}

// A capacity is one more than the characters it lets through: 4 cuts European to Eur.
TEST_F(SettingsFileTest, CapacityCutsLongValues) {
  // Dumpfile fills the path capacity exactly with 79 characters, while Cab has 82 and must lose
  // its xyz.
  const std::string path79(79, 'p');
  WriteSettingsFile("[Dump File]\r\nDumpfile=" + path79 + "\r\n[Directorys]\r\nCab=" + path79 +
                    "xyz\r\n"
                    "[Processing]\r\nCabinet=Mainframe\r\n");
  EXPECT_EQ(SettingsFile::GetString(settings::kDumpfile, settings::capacity::kPath), path79);
  EXPECT_EQ(SettingsFile::GetString(settings::kCab, settings::capacity::kPath), path79);
  // One nine-character value is read with two capacities: the first keeps four characters, the
  // second all nine.
  EXPECT_EQ(SettingsFile::GetString(settings::kCabinet, settings::capacity::kCabinetForPrefs), "Main");
  EXPECT_EQ(SettingsFile::GetString(settings::kCabinet, settings::capacity::kCabinetForSearchWindow), "Mainframe");
  // A default is cut by the capacity too.
  EXPECT_EQ(SettingsFile::GetString(settings::kDateFormat, 4), "Eur");
}

TEST_F(SettingsFileTest, SectionAndKeyNamesIgnoreCaseButValuesKeepIt) {
  WriteSettingsFile("[dump file]\r\nHEADER=yup\r\n[PROCESSING]\r\nsound & animation=Yup\r\n");
  const std::string header = SettingsFile::GetString(settings::kHeader, settings::capacity::kHeaderForDump);
  EXPECT_EQ(header, "yup");
  // IsOn minds the case: yup comes back as written and does not count as on, while Yup does.
  EXPECT_FALSE(settings::IsOn(header));
  EXPECT_TRUE(
      settings::IsOn(SettingsFile::GetString(settings::kSoundAndAnimation, settings::capacity::kSoundAndAnimation)));
}

TEST_F(SettingsFileTest, WritesFromScratchKeepTheOrderOfTheSequence) {
  // The sequence leaves a section and comes back to it: Header is written after two keys of
  // Directorys, yet must land under Dump File behind Dumpfile.
  const std::pair<settings::Key, const char*> writes[] = {
      {settings::kDumpfile, "C:\\dump.txt"}, {settings::kCab, "C:\\CAB\\cabinet.dat"}, {settings::kAuxCab, "default"},
      {settings::kHeader, "Nope"},           {settings::kAbortStatus, "Nope"},         {settings::kCabinet, "Main"},
      {settings::kSoundAndAnimation, "Yup"}, {settings::kDateFormat, "European"},
  };
  for (const auto& [key, value] : writes) EXPECT_TRUE(SettingsFile::WriteString(key, value)) << key.name;
  const std::string text = ReadSettingsFile();
  const char* inOrder[] = {"[Dump File]",           "Dumpfile=C:\\dump.txt",    "Header=Nope",
                           "[Directorys]",          "Cab=C:\\CAB\\cabinet.dat", "AuxCab=default",
                           "[Processing]",          "AbortStatus=Nope",         "Cabinet=Main",
                           "Sound & Animation=Yup", "Date Format=European"};
  size_t at = 0;
  for (const char* line : inOrder) {
    // Each search starts at the previous match, so a line that stands earlier in the file is not
    // found and counts as out of order.
    size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " missing or out of order in:\n" << text;
    at = found;
  }
  // A second write to the same key must replace the value that GetString returns.
  EXPECT_TRUE(SettingsFile::WriteString(settings::kCab, "D:\\other.dat"));
  EXPECT_EQ(SettingsFile::GetString(settings::kCab, settings::capacity::kPath), "D:\\other.dat");
}

// Wine lets root write a file whose read-only attribute is set (CI runs as root), so the failing
// write is made with a directory where the file should be: no user can write that.
TEST_F(SettingsFileTest, AWriteThatCannotReachTheFileReportsFailure) {
  // Without the directory the write below could succeed, so the test stops here if it cannot be
  // made.
  ASSERT_TRUE(CreateDirectoryA(SettingsFilePath().c_str(), nullptr));
  EXPECT_FALSE(SettingsFile::WriteString(settings::kHeader, "Yup"));
  // With no file to read, the key falls back to its default, not to the value just refused.
  EXPECT_EQ(SettingsFile::GetString(settings::kHeader, settings::capacity::kHeaderForDump), "Nope");
  RemoveDirectoryA(SettingsFilePath().c_str());
}

}  // namespace
