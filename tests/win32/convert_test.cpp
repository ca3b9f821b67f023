// The Convert button of a search window, against the real KOBALTX1.DLL and against a stand-in.
//
// The program's import binds SetupManager to the KOBALTX1.DLL found at start, so a test that
// needs another answer runs itself again in a copy of this program that finds the stand-in
// (plugin/test_library) instead: beside the copy, or only on the search path.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/JMDIClient.h"
#include "app/TApp.h"
#include "app/TWndw.h"
#include "platform/dosfs/owned.h"
#include "platform/owl/application.h"
#include "platform/owl/list_box.h"
#include "plugin/test_library/test_library_call.h"
#include "searchwin/QuarrixFileSearch.h"
#include "settings_file_support.h"
#include "tools/cabinet_writer.h"
#include "winbase/resource.h"
#include "window_test_support.h"

namespace {

std::string TempFolder(const char* name) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  return std::string(temp) + name + "_" + std::to_string(GetCurrentProcessId());
}

std::string ProgramPath() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('\\')); }

struct ProgramRun {
  bool started = false;
  bool exited = false;
  DWORD exitCode = 1;
  std::string output;  // standard output and error
};

// Runs `exe` with `arguments` in its own folder until it exits or `enough` says so (the program
// is then ended with exit code 1). This program keeps handling its messages meanwhile (`pump`): the other
// program's windows talk to this one's (activation), and would wait for it otherwise.
ProgramRun RunProgram(const std::string& exe, const std::string& arguments, const std::function<bool()>& enough,
                      const std::function<void()>& pump) {
  const std::string folder = FolderOf(exe);
  const std::string outputFile = folder + "\\output.txt";
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  dosfs::OwnedHandle output(CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output.Get();
  startup.hStdError = output.Get();
  PROCESS_INFORMATION process{};
  std::string commandLine = "\"" + exe + "\" " + arguments;
  ProgramRun run;
  run.started = CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                               &startup, &process);
  output.Close();  // the program holds its own copy
  if (run.started) {
    const dosfs::OwnedHandle thread(process.hThread);
    const dosfs::OwnedHandle program(process.hProcess);
    while (!(run.exited = WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) && !enough()) {
      MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 100, QS_ALLINPUT);
      pump();
    }
    if (!run.exited) {
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, INFINITE);
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
  }
  std::ifstream in(outputFile, std::ios::binary);
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  in.close();
  DeleteFileA(outputFile.c_str());
  return run;
}

// The record of the stand-in's calls when the program's import got the stand-in, else null.
const SetupManagerCall* StandInCalls() {
  auto entry = reinterpret_cast<LastSetupManagerCallEntry>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("KOBALTX1.DLL"), kLastSetupCallExport)));
  return entry ? entry() : nullptr;
}

// Catches the message box that the real library shows by itself (not through the program's
// seam): a thread timer runs inside the box's own modal loop, reads the box and closes it.
class LibraryBoxWatcher {
 public:
  struct Seen {
    std::string caption;
    std::string text;
    HWND owner;
    bool exclamationIcon;
  };

  LibraryBoxWatcher() {
    watching_ = this;
    timer_ = SetTimer(nullptr, 0, 50, &LibraryBoxWatcher::Look);
  }
  ~LibraryBoxWatcher() {
    KillTimer(nullptr, timer_);
    watching_ = nullptr;
  }

  std::vector<Seen> seen;

 private:
  static void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), &LibraryBoxWatcher::Inspect, 0);
  }

  static BOOL CALLBACK Inspect(HWND window, LPARAM) {
    char className[16];
    GetClassNameA(window, className, sizeof className);
    if (std::string(className) != "#32770" || !IsWindowVisible(window) || owl::TWindow::FromHandle(window)) return TRUE;
    Seen box{WindowText(window), "", GetWindow(window, GW_OWNER), false};
    for (HWND item = GetWindow(window, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
      GetClassNameA(item, className, sizeof className);
      if (lstrcmpiA(className, "Static") != 0) continue;
      if ((GetWindowLongA(item, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        box.exclamationIcon =
            reinterpret_cast<HICON>(SendMessageA(item, STM_GETICON, 0, 0)) == LoadIconA(nullptr, IDI_EXCLAMATION);
      else
        box.text += WindowText(item);
    }
    watching_->seen.push_back(box);
    PostMessageA(window, WM_COMMAND, IDOK, 0);
    return FALSE;
  }

  static LibraryBoxWatcher* watching_;
  UINT_PTR timer_;
};

LibraryBoxWatcher* LibraryBoxWatcher::watching_ = nullptr;

class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cabinetFolder_ = TempFolder("quarrix_convert_cabinet");
    const std::string index = cabinetFolder_ + "\\CAB\\cabinet.dat";
    ASSERT_TRUE(fixtures::WriteBytes(index, fixtures::CabinetIndexBytes({{"NEWS", "News"}})));
    ASSERT_TRUE(WritePrivateProfileStringA("Directorys", "Cab", index.c_str(), "quarrix.ini"));
    ASSERT_TRUE(program.Started());
  }

  void TearDown() override {
    RemoveSettingsFile();
    DeleteFileA((cabinetFolder_ + "\\CAB\\cabinet.dat").c_str());
    RemoveDirectoryA((cabinetFolder_ + "\\CAB").c_str());
    RemoveDirectoryA(cabinetFolder_.c_str());
  }

  // Opens a search window and returns its search dialog, with `rows` result rows of which the
  // first `selected` are selected. The boxes seen so far are forgotten.
  QuarrixFileSearch& OpenSearchWindow(int rows, int selected) {
    SendMessageA(program.FrameHandle(), WM_COMMAND, IDM_CABINET_SEARCH, 0);
    program.Pump();
    QuarrixFileSearch* dialog = nullptr;
    for (owl::TWindow* child : program.Client().GetChildren()) {
      auto* frame = dynamic_cast<owl::TFrameWindow*>(child);
      if (frame && frame->IsWindow()) dialog = dynamic_cast<QuarrixFileSearch*>(frame->GetClientWindow());
    }
    EXPECT_NE(dialog, nullptr);
    owl::TListBox& results = dialog->GetResultList();
    results.SendMessage(WM_SETREDRAW, FALSE);
    for (int row = 0; row < rows; ++row) results.AddString("News\tAuthor\tSubject " + std::to_string(100000 + row));
    if (selected > 0) results.SetSelItemRange(true, 0, selected - 1);
    results.SendMessage(WM_SETREDRAW, TRUE);
    seam.boxes.clear();
    return *dialog;
  }

  static void ClickConvert(QuarrixFileSearch& dialog) { Click(dialog.GetHandle(), IDC_SEARCH_CONVERT); }

  enum class StandIn { BesideProgram, OnSearchPathOnly };

  // Runs the current test again in a copy of this program that gets the stand-in library as
  // `placement` says, its SetupManager answering `answer`. The copy's own checks decide.
  ::testing::AssertionResult RunAgainWithStandIn(StandIn placement, int answer) {
    const std::string folder = TempFolder("quarrix_convert_copy");
    const std::string copy = folder + "\\win32_tests.exe";
    const std::string standIn = FolderOf(ProgramPath()) + "\\convert_test_library\\KOBALTX1.DLL";
    const std::string besideCopy = folder + "\\KOBALTX1.DLL";
    CreateDirectoryA(folder.c_str(), nullptr);
    if (!CopyFileA(ProgramPath().c_str(), copy.c_str(), FALSE))
      return ::testing::AssertionFailure() << "cannot copy the test program to " << copy;
    if (placement == StandIn::BesideProgram && !CopyFileA(standIn.c_str(), besideCopy.c_str(), FALSE))
      return ::testing::AssertionFailure() << "cannot place " << standIn;

    char oldPath[4096] = "";
    GetEnvironmentVariableA("PATH", oldPath, sizeof oldPath);
    if (placement == StandIn::OnSearchPathOnly)
      SetEnvironmentVariableA("PATH", (FolderOf(standIn) + ";" + oldPath).c_str());
    SetEnvironmentVariableA(kSetupResultVariable, std::to_string(answer).c_str());

    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const DWORD until = GetTickCount() + 40000;  // within the test's own time limit
    const ProgramRun run = RunProgram(
        copy, std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name(),
        [until] { return GetTickCount() > until; }, [&] { program.Pump(); });

    SetEnvironmentVariableA(kSetupResultVariable, nullptr);
    SetEnvironmentVariableA("PATH", oldPath);
    DeleteFileA(copy.c_str());
    DeleteFileA(besideCopy.c_str());
    RemoveDirectoryA(folder.c_str());
    if (!run.started) return ::testing::AssertionFailure() << "cannot start " << copy;
    if (!run.exited || run.exitCode != 0)
      return ::testing::AssertionFailure() << "the copy failed (exit " << run.exitCode << "):\n" << run.output;
    if (run.output.find("[  PASSED  ] 1 test") == std::string::npos)
      return ::testing::AssertionFailure() << "the copy did not run the test:\n" << run.output;
    return ::testing::AssertionSuccess();
  }

  SeamRecorder seam;
  RunningFrame program;

 private:
  std::string cabinetFolder_;
};

TEST_F(ConvertTest, WithoutASelectedRowRefusesAndFocusesTheResultList) {
  LibraryBoxWatcher library;
  for (int rows : {0, 2}) {
    QuarrixFileSearch& dialog = OpenSearchWindow(rows, 0);
    ClickConvert(dialog);
    ASSERT_EQ(seam.boxes.size(), 1u) << rows << " rows";
    EXPECT_EQ(seam.boxes[0].text, "You must select at least one record to convert.");
    EXPECT_EQ(seam.boxes[0].caption, "Error");
    EXPECT_EQ(seam.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(seam.boxes[0].owner, dialog.GetHandle());
    EXPECT_EQ(GetFocus(), dialog.GetResultList().GetHandle());
  }
  program.Pump();
  EXPECT_TRUE(library.seen.empty()) << "the library is not called";
}

TEST_F(ConvertTest, DuringASearchInAnotherWindowRefusesWithoutTheLibrary) {
  LibraryBoxWatcher library;
  OpenSearchWindow(0, 0);
  QuarrixFileSearch& idle = OpenSearchWindow(3, 3);
  // What the search run of the first window holds for as long as it runs.
  program.App().SearchInProgress = 1;
  ClickConvert(idle);
  program.App().SearchInProgress = 0;
  ASSERT_EQ(seam.boxes.size(), 1u);
  EXPECT_EQ(seam.boxes[0].text, "Please complete a search before attempting any coversions.");
  EXPECT_EQ(seam.boxes[0].caption, "Error");
  EXPECT_EQ(seam.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  program.Pump();
  EXPECT_TRUE(library.seen.empty());
  EXPECT_EQ(idle.GetResultList().GetSelCount(), 3) << "the selection stays";
}

TEST_F(ConvertTest, WithoutTheApplicationObjectReportsAnInternalError) {
  QuarrixFileSearch& dialog = OpenSearchWindow(3, 3);
  {
    // Another application object, not the program's, is the current one.
    owl::TApplication stranger;
    ClickConvert(dialog);
  }
  ASSERT_EQ(seam.boxes.size(), 1u);
  EXPECT_EQ(seam.boxes[0].text, "There has been an internal error creating a pointer to the application.");
  EXPECT_EQ(seam.boxes[0].caption, "Error");
  EXPECT_EQ(seam.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
}

TEST_F(ConvertTest, WithThreeRowsTheLibraryShowsItsOwnBoxAndNothingElseFollows) {
  QuarrixFileSearch& dialog = OpenSearchWindow(5, 3);
  HMODULE imported = GetModuleHandleA("KOBALTX1.DLL");
  ASSERT_NE(imported, nullptr);
  {
    LibraryBoxWatcher library;
    ClickConvert(dialog);
    ASSERT_EQ(library.seen.size(), 1u);
    const LibraryBoxWatcher::Seen& box = library.seen[0];
    EXPECT_EQ(box.caption, "Quarrix Conversion Manager");
    EXPECT_NE(box.text.find("Paradox and dBase"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("plug-in"), std::string::npos) << box.text;
    EXPECT_TRUE(box.exclamationIcon);
    // A box owned by a child window belongs to that window's top-level window.
    EXPECT_EQ(box.owner, GetAncestor(dialog.GetHandle(), GA_ROOT));
  }
  EXPECT_TRUE(seam.boxes.empty()) << "-1: the program adds nothing";
  EXPECT_EQ(GetModuleHandleA("KOBALTX1.DLL"), imported) << "the import keeps the library";
}

TEST_F(ConvertTest, AnErrorNumberFromTheLibraryIsReported) {
  const SetupManagerCall* calls = StandInCalls();
  if (!calls) {
    EXPECT_TRUE(RunAgainWithStandIn(StandIn::BesideProgram, -2));
    return;
  }
  QuarrixFileSearch& dialog = OpenSearchWindow(4, 3);
  ClickConvert(dialog);
  ASSERT_EQ(calls->calls, 1);
  EXPECT_EQ(calls->owner, dialog.GetHandle());
  EXPECT_EQ(calls->selectedCount, 3);
  EXPECT_TRUE(calls->setupZeroFilled);
  ASSERT_EQ(seam.boxes.size(), 1u);
  EXPECT_EQ(seam.boxes[0].text, "Could not set up Conversion Manager. Error number -2");
  EXPECT_EQ(seam.boxes[0].caption, "DLL Command Error");
  EXPECT_EQ(seam.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_EQ(seam.boxes[0].owner, dialog.GetHandle());
}

TEST_F(ConvertTest, ASuccessFromTheLibraryShowsNothing) {
  const SetupManagerCall* calls = StandInCalls();
  if (!calls) {
    EXPECT_TRUE(RunAgainWithStandIn(StandIn::BesideProgram, 0));
    return;
  }
  QuarrixFileSearch& dialog = OpenSearchWindow(1, 1);
  ClickConvert(dialog);
  ClickConvert(dialog);
  EXPECT_EQ(calls->calls, 2);
  EXPECT_EQ(calls->selectedCount, 1);
  EXPECT_TRUE(seam.boxes.empty());
}

// The list box holds more rows than a 16-bit count can carry.
TEST_F(ConvertTest, ASelectionBeyondTheCountsRangeIsPassedAsTheLargestCount) {
  const SetupManagerCall* calls = StandInCalls();
  if (!calls) {
    EXPECT_TRUE(RunAgainWithStandIn(StandIn::BesideProgram, 0));
    return;
  }
  QuarrixFileSearch& dialog = OpenSearchWindow(32769, 32769);
  ClickConvert(dialog);
  ASSERT_EQ(calls->calls, 1);
  EXPECT_EQ(calls->selectedCount, 32767);
  EXPECT_TRUE(seam.boxes.empty());
}

// The search run makes cabinet folders the current directory, so the library is taken from the
// program's own folder only; one found elsewhere on the search path is not loaded.
TEST_F(ConvertTest, ALibraryOnlyOnTheSearchPathIsNotLoaded) {
  const SetupManagerCall* calls = StandInCalls();
  if (!calls) {
    EXPECT_TRUE(RunAgainWithStandIn(StandIn::OnSearchPathOnly, 0));
    return;
  }
  QuarrixFileSearch& dialog = OpenSearchWindow(3, 3);
  ClickConvert(dialog);
  EXPECT_EQ(calls->calls, 0);
  ASSERT_EQ(seam.boxes.size(), 1u);
  EXPECT_EQ(seam.boxes[0].text, "Could not load KOBALTX1.DLL");
  EXPECT_EQ(seam.boxes[0].caption, "DLL Loading Problem");
  EXPECT_EQ(seam.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
}

// The import by ordinal makes the library part of the program: without KOBALTX1.DLL beside it the
// program does not start; with it, the same copy opens its frame.
TEST(ProgramImportTest, QuarrixStartsOnlyWithTheLibraryBesideIt) {
  const std::string folder = TempFolder("quarrix_import_copy");
  const std::string copy = folder + "\\QUARRIX.EXE";
  const std::string library = folder + "\\KOBALTX1.DLL";
  CreateDirectoryA(folder.c_str(), nullptr);
  ASSERT_TRUE(CopyFileA((FolderOf(ProgramPath()) + "\\QUARRIX.EXE").c_str(), copy.c_str(), FALSE));
  auto drain = [] {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  };
  // Enough once the copy's frame is up, or after a generous while.
  auto frameShownOrLongGone = [] {
    const DWORD until = GetTickCount() + 20000;
    return [until] { return FindWindowA(nullptr, "Quarrix File Search Utility") != nullptr || GetTickCount() > until; };
  };

  const ProgramRun without = RunProgram(copy, "", frameShownOrLongGone(), drain);
  EXPECT_TRUE(without.started);
  EXPECT_TRUE(without.exited) << "started without its library";
  EXPECT_NE(without.exitCode, 0u);

  ASSERT_TRUE(CopyFileA((FolderOf(ProgramPath()) + "\\KOBALTX1.DLL").c_str(), library.c_str(), FALSE));
  const ProgramRun with = RunProgram(copy, "", frameShownOrLongGone(), drain);
  EXPECT_FALSE(with.exited) << "exit code " << with.exitCode << ":\n" << with.output;

  DeleteFileA(copy.c_str());
  DeleteFileA(library.c_str());
  RemoveDirectoryA(folder.c_str());
}

}  // namespace
