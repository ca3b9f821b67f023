// The Preferences dialog as the user meets it: opened by the frame's command 107, its controls
// read and clicked inside its modal run, its writes read back from quarrix.ini.
#include <windows.h>
#include <cderr.h>
#include <commdlg.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/TWndw.h"
#include "settings_file_support.h"
#include "winbase/resource.h"
#include "window_test_support.h"

namespace {

// Runs the Preferences dialog through the frame's command and checks what its controls show, what
// the file dialogs are asked for and what lands in quarrix.ini. A test may write a settings file
// first; RunPreferences then hands the seam a callback, sends the command and returns once the
// modal run is over. The callback works the controls and must end the dialog, or the command would
// not return. Results are read back through the profile functions or as the raw file, and the file
// is removed before and after each test.
bool IniExists() { return GetFileAttributesA(SettingsFilePath().c_str()) != INVALID_FILE_ATTRIBUTES; }

// The default "<missing>" tells an absent key from one stored with an empty value. Given without a
// path, the file name is looked up in the Windows directory.
std::string Stored(const char* section, const char* key) {
  char value[256];
  GetPrivateProfileStringA(section, key, "<missing>", value, sizeof value, "quarrix.ini");
  return value;
}

bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The user's own click on a control: an automatic radio button moves its group's check.
void UserClick(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Records every file-open dialog's set-up as the dialog receives it, and can make the next one
// fail with an extended error.
class PrefsSeam : public SeamRecorder {
 public:
  // Holds copies, because the pointers in OPENFILENAMEA need only be good during the call, while
  // the tests read the records after the dialog has closed.
  struct FileOpen {
    std::string title;
    std::string filter;  // in the '|' form
    std::string defaultExtension;
    std::string initialDir;  // "<none>" when not given
    std::string startName;
    DWORD capacity;
    DWORD flags;
  };

  std::vector<FileOpen> fileOpens;
  // Works for one dialog only: OpenFileName sets it back to 0 when it uses it.
  DWORD nextError = 0;

  bool OpenFileName(OPENFILENAMEA& dialog, DWORD& extendedError) override {
    std::string filter;
    // Puts a '|' after each zero-terminated part and stops at the empty one, which gives back the
    // form the caller wrote. A null filter gives an empty string.
    for (const char* part = dialog.lpstrFilter; part && *part; part += lstrlenA(part) + 1)
      filter += std::string(part) + "|";
    // Recorded before the dialog is answered, so lpstrFile still holds the start name and not the
    // chosen path.
    fileOpens.push_back(
        {dialog.lpstrTitle ? dialog.lpstrTitle : "", filter, dialog.lpstrDefExt ? dialog.lpstrDefExt : "",
         dialog.lpstrInitialDir ? dialog.lpstrInitialDir : "<none>", dialog.lpstrFile, dialog.nMaxFile, dialog.Flags});
    if (nextError != 0) {
      extendedError = nextError;
      nextError = 0;
      return false;
    }
    return SeamRecorder::OpenFileName(dialog, extendedError);
  }
};

class PrefsTest : public ::testing::Test {
 protected:
  // The fixture's members are built before SetUp, so the program is already running when the file
  // is removed. If it has not started, the ASSERT skips the test body.
  void SetUp() override {
    RemoveSettingsFile();
    ASSERT_TRUE(program.Started());
  }
  void TearDown() override { RemoveSettingsFile(); }

  // Runs the frame's Preferences command; `drive` gets the set-up dialog and must close it.
  // Returns whether the dialog was run and is gone afterwards.
  bool RunPreferences(std::function<void(HWND)> drive) {
    // Stays null when the command opens no dialog, so the result is false in that case too.
    HWND shown = nullptr;
    seam.OnModal(IDD_PREFERENCES, [&](HWND dialog) {
      shown = dialog;
      drive(dialog);
    });
    // SendMessage returns only after the modal run has ended, so the references captured by the
    // callback stay good for as long as it can be called.
    SendMessageA(program.FrameHandle(), WM_COMMAND, IDM_PREFERENCES_GENERAL, 0);
    return shown != nullptr && !IsWindow(shown);
  }

  // Declared before program, so the seam is there when the program starts and outlives it.
  PrefsSeam seam;
  RunningFrame program;
};

TEST_F(PrefsTest, WithoutSettingsShowsTheDefaultsCentredAndOkWritesExactlyThem) {
  ASSERT_TRUE(RunPreferences([&](HWND dialog) {
    EXPECT_EQ(WindowText(dialog), "Preferences");
    // Each half is taken by itself, the frame's and then the dialog's, with whole-number division,
    // so the expected place is exact to the pixel.
    const RECT frame = program.Frame().GetWindowRect();
    RECT own;
    GetWindowRect(dialog, &own);
    EXPECT_EQ(own.left, frame.left + (frame.right - frame.left) / 2 - (own.right - own.left) / 2);
    EXPECT_EQ(own.top, frame.top + (frame.bottom - frame.top) / 2 - (own.bottom - own.top) / 2);

    EXPECT_EQ(ControlText(dialog, IDC_PREFS_DUMP_FILE_PATH), "default.txt");
    EXPECT_EQ(ControlText(dialog, IDC_PREFS_MAIN_CABINET_PATH), "default");
    EXPECT_EQ(ControlText(dialog, IDC_PREFS_AUX_CABINET_PATH), "default");
    // The ellipsis styles are values of a two-bit field, not separate flags. SS_WORDELLIPSIS has
    // the SS_PATHELLIPSIS bit set as well, so the field is masked out and compared whole.
    for (int pathText : {IDC_PREFS_DUMP_FILE_PATH, IDC_PREFS_MAIN_CABINET_PATH, IDC_PREFS_AUX_CABINET_PATH})
      EXPECT_EQ(GetWindowLongA(GetDlgItem(dialog, pathText), GWL_STYLE) & SS_ELLIPSISMASK, SS_PATHELLIPSIS)
          << "a long path keeps its file name in view";
    EXPECT_TRUE(IsChecked(dialog, IDC_PREFS_DEFAULT_MAIN));
    EXPECT_FALSE(IsChecked(dialog, IDC_PREFS_DEFAULT_AUX));
    EXPECT_TRUE(IsChecked(dialog, IDC_PREFS_DATE_EUROPEAN));
    EXPECT_FALSE(IsChecked(dialog, IDC_PREFS_DATE_AMERICAN));
    EXPECT_TRUE(IsChecked(dialog, IDC_PREFS_SOUND_AND_ANIMATION));
    EXPECT_FALSE(IsChecked(dialog, IDC_PREFS_DUMP_HEADER));
    EXPECT_FALSE(IsChecked(dialog, IDC_PREFS_DISABLE_ABORTS));
    EXPECT_FALSE(IniExists()) << "showing the dialog writes nothing";
    Click(dialog, IDOK);
  }));
  EXPECT_TRUE(seam.boxes.empty());
  // Written from scratch, in the order of the write sequence.
  EXPECT_EQ(ReadSettingsFile(),
            "[Dump File]\r\nDumpfile=default.txt\r\nHeader=Nope\r\n"
            "[Directorys]\r\nCab=default\r\nAuxCab=default\r\n"
            "[Processing]\r\nAbortStatus=Nope\r\nCabinet=Main\r\nSound & Animation=Yup\r\nDate Format=European\r\n");
}

// What each stored value shows, and what OK then writes back for it.
TEST_F(PrefsTest, StoredValuesShowByTheirReadCapacitiesAndAreWrittenBackNormalised) {
  // The string has 3 + 78 + 6 = 87 characters. A read that keeps 79 leaves "C:\" and 76 of the
  // letters, so the file name is lost altogether.
  const std::string path85 = "C:\\" + std::string(78, 'd') + "\\x.dat";
  // Keys that a row leaves out show their defaults: Main, aborts not disabled, sound on, European.
  // "Mainframe" is cut to "Main" and matches, while "Alias" is cut to "Alia" and "main" differs in
  // case; whatever is not exactly "Main" counts as Aux.
  struct Case {
    const char* processing;  // lines of [Processing]
    const char* header;      // Header of [Dump File]
    bool main;
    bool disableAborts;
    bool sound;
    bool european;
    bool dumpHeader;
    const char* cabinetWritten;
  } cases[] = {
      // Cabinet is read with room for four characters: "Mainframe" is Main here.
      {"Cabinet=Mainframe\r\n", "Nope", true, false, true, true, false, "Main"},
      {"Cabinet=Alias\r\n", "Nope", false, false, true, true, false, "Aux"},
      {"Cabinet=Reserved\r\n", "Nope", false, false, true, true, false, "Aux"},
      {"Cabinet=main\r\n", "Nope", false, false, true, true, false, "Aux"},
      // Only an exact "Yup" is on, and only an exact "European" is European.
      {"AbortStatus=Yup\r\nSound & Animation=yes\r\nDate Format=european\r\n", "yup", true, true, false, false, false,
       "Main"},
      // AbortStatus is read with room for four characters: "Yupp" reads "Yupp", off; Header whole.
      {"AbortStatus=Yupp\r\nSound & Animation=Nope\r\nDate Format=American\r\n", "Yup", true, false, false, false, true,
       "Main"},
  };
  for (const Case& c : cases) {
    // Adds the row's text to each failure message below, since the line numbers are the same for
    // all rows.
    SCOPED_TRACE(c.processing);
    WriteSettingsFile(std::string("[Dump File]\r\nHeader=") + c.header + "\r\n[Directorys]\r\nCab=" + path85 +
                      "\r\n[Processing]\r\n" + c.processing);
    ASSERT_TRUE(RunPreferences([&](HWND dialog) {
      EXPECT_EQ(IsChecked(dialog, IDC_PREFS_DEFAULT_MAIN), c.main);
      // Checks both buttons of a pair, as a value that is not recognised must still leave exactly
      // one of them set.
      EXPECT_EQ(IsChecked(dialog, IDC_PREFS_DEFAULT_AUX), !c.main);
      EXPECT_EQ(IsChecked(dialog, IDC_PREFS_DISABLE_ABORTS), c.disableAborts);
      EXPECT_EQ(IsChecked(dialog, IDC_PREFS_SOUND_AND_ANIMATION), c.sound);
      EXPECT_EQ(IsChecked(dialog, IDC_PREFS_DATE_EUROPEAN), c.european);
      EXPECT_EQ(IsChecked(dialog, IDC_PREFS_DATE_AMERICAN), !c.european);
      EXPECT_EQ(IsChecked(dialog, IDC_PREFS_DUMP_HEADER), c.dumpHeader);
      EXPECT_EQ(ControlText(dialog, IDC_PREFS_MAIN_CABINET_PATH), path85.substr(0, 79));
      Click(dialog, IDOK);
    }));
    // OK writes what the controls stand for, not the text that was read. In the fifth row "yes"
    // shows sound as off and is written as "Nope", and "european" comes back as "American".
    EXPECT_EQ(Stored("Processing", "Cabinet"), c.cabinetWritten);
    EXPECT_EQ(Stored("Processing", "AbortStatus"), c.disableAborts ? "Yup" : "Nope");
    EXPECT_EQ(Stored("Processing", "Sound & Animation"), c.sound ? "Yup" : "Nope");
    EXPECT_EQ(Stored("Processing", "Date Format"), c.european ? "European" : "American");
    EXPECT_EQ(Stored("Dump File", "Header"), c.dumpHeader ? "Yup" : "Nope");
    EXPECT_EQ(Stored("Directorys", "Cab"), path85.substr(0, 79)) << "the path as read is what is written";
    // The next row must not find keys that this one wrote, such as a Date Format it leaves out
    // itself.
    RemoveSettingsFile();
  }
  EXPECT_TRUE(seam.boxes.empty());
}

TEST_F(PrefsTest, TheTwoRadioGroupsAreIndependent) {
  ASSERT_TRUE(RunPreferences([&](HWND dialog) {
    // BM_CLICK makes the button act as under the mouse, so it is the control that clears its
    // neighbour. Groups that ran into each other would show up as a cleared cabinet button.
    UserClick(dialog, IDC_PREFS_DATE_AMERICAN);
    EXPECT_TRUE(IsChecked(dialog, IDC_PREFS_DATE_AMERICAN));
    EXPECT_FALSE(IsChecked(dialog, IDC_PREFS_DATE_EUROPEAN));
    EXPECT_TRUE(IsChecked(dialog, IDC_PREFS_DEFAULT_MAIN)) << "the date format leaves the cabinet alone";
    UserClick(dialog, IDC_PREFS_DEFAULT_AUX);
    EXPECT_TRUE(IsChecked(dialog, IDC_PREFS_DEFAULT_AUX));
    EXPECT_FALSE(IsChecked(dialog, IDC_PREFS_DEFAULT_MAIN));
    EXPECT_TRUE(IsChecked(dialog, IDC_PREFS_DATE_AMERICAN)) << "the cabinet leaves the date format alone";
    // Both boxes are turned away from their defaults, the header on and the sound off, so the
    // stored values cannot come from an untouched dialog.
    UserClick(dialog, IDC_PREFS_DUMP_HEADER);
    UserClick(dialog, IDC_PREFS_SOUND_AND_ANIMATION);
    Click(dialog, IDOK);
  }));
  EXPECT_EQ(Stored("Processing", "Cabinet"), "Aux");
  EXPECT_EQ(Stored("Processing", "Date Format"), "American");
  EXPECT_EQ(Stored("Dump File", "Header"), "Yup");
  EXPECT_EQ(Stored("Processing", "Sound & Animation"), "Nope");
}

TEST_F(PrefsTest, BrowseButtonsAskTheFileDialogForTheirKindOfFile) {
  // Cab is left out on purpose of the file's contents, so the main cabinet path shows the plain
  // word "default", which has no folder to cut off.
  WriteSettingsFile("[Dump File]\r\nDumpfile=C:\\DUMPS\\old.txt\r\n[Directorys]\r\nAuxCab=C:\\AUX\\cabinet.dat\r\n");
  // No answers are queued, so each file dialog ends as cancelled after its set-up has been
  // recorded.
  ASSERT_TRUE(RunPreferences([&](HWND dialog) {
    Click(dialog, IDC_PREFS_BROWSE_DUMP_FILE);
    Click(dialog, IDC_PREFS_BROWSE_MAIN_CABINET);
    Click(dialog, IDC_PREFS_BROWSE_AUX_CABINET);
    Click(dialog, IDCANCEL);
  }));
  ASSERT_EQ(seam.fileOpens.size(), 3u);
  const PrefsSeam::FileOpen& dump = seam.fileOpens[0];
  EXPECT_EQ(dump.title, "Dump File Browse");
  EXPECT_EQ(dump.filter, "Text Files (*.txt)|*.txt|");
  EXPECT_EQ(dump.defaultExtension, "txt");
  // The stored path is cut at its last backslash: "C:\DUMPS\old.txt" gives "C:\DUMPS".
  EXPECT_EQ(dump.initialDir, "C:\\DUMPS");
  EXPECT_EQ(dump.flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_CREATEPROMPT))
      << "a new dump file is offered for creation";
  for (const PrefsSeam::FileOpen* cabinet : {&seam.fileOpens[1], &seam.fileOpens[2]}) {
    EXPECT_EQ(cabinet->title, "File Cabinet Browser");
    EXPECT_EQ(cabinet->filter, "File Cabinet (cabinet.dat)|cabinet.dat|");
    EXPECT_EQ(cabinet->defaultExtension, "cabinet.dat");
    EXPECT_EQ(cabinet->flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST))
        << "only an existing index is accepted";
  }
  // A value without a backslash is passed whole.
  EXPECT_EQ(seam.fileOpens[1].initialDir, "default");
  EXPECT_EQ(seam.fileOpens[2].initialDir, "C:\\AUX");
  for (const PrefsSeam::FileOpen& open : seam.fileOpens) {
    // The name field starts empty even where a path is already set; that path only decides the
    // starting folder.
    EXPECT_EQ(open.startName, "");
    EXPECT_EQ(open.capacity, 80u);
    // This flag would put the current directory back after the dialog, so the test pins that it is
    // not asked for.
    EXPECT_FALSE(open.flags & OFN_NOCHANGEDIR);
  }
  EXPECT_TRUE(seam.boxes.empty()) << "a plain cancel of the file dialog shows nothing";
}

TEST_F(PrefsTest, BrowseResultsAreShownAndWrittenOnlyOnOk) {
  const char* dump = "C:\\DUMPS\\new.txt";
  const char* main = "C:\\CLIENT\\CAB\\cabinet.dat";
  const char* aux = "D:\\OLD\\CAB\\cabinet.dat";
  auto browseAll = [&](HWND dialog) {
    // The answers are queued first and used up in order, so the clicks below must follow the same
    // order: dump, main, aux.
    for (const char* path : {dump, main, aux}) seam.AnswerFileOpen(path);
    Click(dialog, IDC_PREFS_BROWSE_DUMP_FILE);
    Click(dialog, IDC_PREFS_BROWSE_MAIN_CABINET);
    Click(dialog, IDC_PREFS_BROWSE_AUX_CABINET);
    // The new paths show while the dialog is still open; whether they reach the file depends on
    // how it is closed.
    EXPECT_EQ(ControlText(dialog, IDC_PREFS_DUMP_FILE_PATH), dump);
    EXPECT_EQ(ControlText(dialog, IDC_PREFS_MAIN_CABINET_PATH), main);
    EXPECT_EQ(ControlText(dialog, IDC_PREFS_AUX_CABINET_PATH), aux);
  };
  ASSERT_TRUE(RunPreferences([&](HWND dialog) {
    browseAll(dialog);
    Click(dialog, IDCANCEL);
  }));
  EXPECT_FALSE(IniExists()) << "Cancel writes nothing";

  ASSERT_TRUE(RunPreferences([&](HWND dialog) {
    EXPECT_EQ(ControlText(dialog, IDC_PREFS_DUMP_FILE_PATH), "default.txt") << "cancelled choices are gone";
    browseAll(dialog);
    // A later browse starts in the folder of the path chosen before.
    seam.AnswerFileOpen("C:\\CLIENT\\CAB2\\cabinet.dat");
    // The main path is now "C:\CLIENT\CAB\cabinet.dat", so the dialog opens in "C:\CLIENT\CAB".
    // The answer then replaces that path, and OK stores the CAB2 one.
    Click(dialog, IDC_PREFS_BROWSE_MAIN_CABINET);
    EXPECT_EQ(seam.fileOpens.back().initialDir, "C:\\CLIENT\\CAB");
    Click(dialog, IDOK);
  }));
  EXPECT_EQ(Stored("Dump File", "Dumpfile"), dump);
  EXPECT_EQ(Stored("Directorys", "Cab"), "C:\\CLIENT\\CAB2\\cabinet.dat");
  EXPECT_EQ(Stored("Directorys", "AuxCab"), aux);
  EXPECT_TRUE(seam.boxes.empty());
}

TEST_F(PrefsTest, AFailingFileDialogIsReportedAndChangesNothing) {
  ASSERT_TRUE(RunPreferences([&](HWND dialog) {
    // The code is 12290 and the message shows it in decimal, as "Error #12290 occurred." A plain
    // cancel has no extended error and shows no box.
    seam.nextError = FNERR_INVALIDFILENAME;
    Click(dialog, IDC_PREFS_BROWSE_MAIN_CABINET);
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].text, "Error #" + std::to_string(FNERR_INVALIDFILENAME) + " occurred.");
    EXPECT_EQ(seam.boxes[0].caption, "ERROR");
    // The icon is a field within the type, so it is masked out; the button bits are left open.
    EXPECT_EQ(seam.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(seam.boxes[0].owner, dialog);
    EXPECT_EQ(ControlText(dialog, IDC_PREFS_MAIN_CABINET_PATH), "default");
    Click(dialog, IDOK);
  }));
  // The failed browse left the old path in place, and OK writes that one back.
  EXPECT_EQ(Stored("Directorys", "Cab"), "default");
}

// Wine lets root write a read-only file (CI runs as root), so the file that cannot be written is
// a directory standing where quarrix.ini should be.
TEST_F(PrefsTest, AnUnwritableSettingsFileWarnsOncePerReportedKeyAndStillCloses) {
  // A directory of that name cannot be opened as a file by any user, so every write fails, root's
  // included.
  ASSERT_TRUE(CreateDirectoryA(SettingsFilePath().c_str(), nullptr));
  // Kept outside the callback because the boxes are checked after the dialog has closed, when the
  // handle serves only for comparison.
  HWND prefs = nullptr;
  ASSERT_TRUE(RunPreferences([&](HWND dialog) {
    prefs = dialog;
    Click(dialog, IDOK);
  })) << "the dialog closes after the warnings";
  // OK writes eight keys, as the test of the defaults shows, but only six failures are reported,
  // so two of the writes fail without a box. A change in which writes are checked changes this
  // number.
  ASSERT_EQ(seam.boxes.size(), 6u);
  for (const SeamRecorder::Box& box : seam.boxes) {
    EXPECT_EQ(box.text, "Problem writing to quarrix.ini");
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    // The dialog owns each warning, so it is still open while they are shown and closes only after
    // the last.
    EXPECT_EQ(box.owner, prefs);
  }
}

}  // namespace
