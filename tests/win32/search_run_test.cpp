// The search run in the window: the rows it finds, the progress window's life and animations,
// the sound, Abort, the file-error question, a missing folder directory, aborts disabled, the
// refusals before and during a run, and SearchInProgress cleared on every path.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/TApp.h"
#include "platform/dosfs/owned.h"
#include "platform/owl/list_box.h"
#include "search_fixture.h"
#include "searchwin/QuarrixFileSearch.h"
#include "settings_file_support.h"
#include "tools/cabinet_writer.h"
#include "winbase/resource.h"

namespace {

using fixtures::Date;

// A date left as {} is absent. With a received date the row shows that one marked "(Rcv)",
// otherwise the sent date marked "(Snd)". Dates are day, month, year: {5, 3, 1996} comes out as
// "05/03/1996".
fixtures::Message Mail(int type, const char* subject, const char* author, Date sent, Date received, const char* text) {
  fixtures::Message message;
  message.recordType = type;
  message.subject = subject;
  message.authorName = author;
  message.sent = sent;
  message.received = received;
  message.text = text;
  return message;
}

// Takes a copy and sorts it by bytes, so a comparison does not depend on the order in which the
// result list, which sorts by its own rules, shows the rows.
std::vector<std::string> Sorted(std::vector<std::string> rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

// A file that no one else can open while the object lives.
class LockedFile {
 public:
  // Share mode 0 is what shuts others out: while this handle is open, another open of the file
  // fails. The file must exist, and this open itself fails if somebody already holds the file, so
  // most tests assert Locked() before they search.
  explicit LockedFile(const std::string& path)
      : handle_(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  bool Locked() const { return static_cast<bool>(handle_); }

 private:
  // Owning the handle ties the lock to a scope. Tests put the object in a block of its own where
  // the file has to be readable again afterwards.
  dosfs::OwnedHandle handle_;
};

// The cabinet these tests search. For the pattern "cabin" it holds four matches, three in Alpha
// and one in News, among files that must give no row. MISSING is in the index but gets no
// directory, while EMPTY has a directory without files, because a run treats the two differently.
class SearchRun : public SearchWindowTest {
 protected:
  void SetUp() override {
    SearchWindowTest::SetUp();
    WriteFolders("");
    WriteFile("FOLDER01.ABC", "a1.msg",
              fixtures::MessageFileBytes(
                  Mail(1, "Cabin weekend plans", "Sam Carver", {1, 2, 1996}, {5, 3, 1996}, "We meet at the cabin.")));
    // Has "cabin" in neither subject nor text, so it never gives a row. It still counts as a file
    // of the folder, and one test locks it to get a second file error.
    WriteFile("FOLDER01.ABC", "a2.msg",
              fixtures::MessageFileBytes(Mail(2, "Tax", "Ruth Okafor", {1, 2, 1996}, {}, "no")));
    fixtures::Message thread = Mail(3, "Cabin thread", "Group", {2, 2, 1996}, {}, "");
    // Positions inside a thread count from 1: the first and third messages match and give
    // positions 1 and 3, while a plain message file has position 0. The thread's subject also
    // contains "Cabin", yet the second message gives no row, so this query looks at each message's
    // own text.
    std::vector<fixtures::ThreadMessage> messages(3);
    messages[0].text = "cabin one";
    messages[0].sent = {7, 4, 1996};
    messages[1].text = "none";
    messages[2].text = "the cabin again";
    // Both dates are set here, and the expected row shows 10/04/1996 (Rcv): the received date wins
    // over the sent one.
    messages[2].sent = {9, 4, 1996};
    messages[2].received = {10, 4, 1996};
    WriteFile("FOLDER01.ABC", "a3.thr", fixtures::ThreadFileBytes(thread, messages));
    WriteFile("FOLDER01.ABC", "notes.txt", "a cabin, but not a message file");
    // Would match in both subject and text, so it is the record type 255 that must keep it out of
    // the results.
    WriteFile("FOLDER01.ABC", "ff.msg", fixtures::MessageFileBytes(Mail(255, "Cabin", "X", {}, {}, "cabin")));
    WriteFile("NEWS", "n1.msg",
              fixtures::MessageFileBytes(Mail(1, "News", "Hank Delaney", {4, 1, 1997}, {}, "cabin news")));
    CreateDirectoryA((CabinetDirectory() + "EMPTY").c_str(), nullptr);
  }
  // Also called again inside tests, before the window is opened, to write the same four folders
  // with other settings. A folder is named in the index without the dot of its directory:
  // FOLDER01ABC stands for FOLDER01.ABC.
  void WriteFolders(const std::string& settings) {
    WriteCabinet({{"FOLDER01ABC", "Alpha"}, {"NEWS", "News"}, {"MISSING", "Missing"}, {"EMPTY", "Empty"}}, settings);
  }
  // Six fields parted by tabs. The path is a full one, so the cabinet directory is put in front of
  // the file here, and callers pass only the part below it.
  std::string Row(const char* folder, const char* s2, const char* s1, const char* date, const char* file,
                  const char* position) {
    return std::string(folder) + "\t" + s2 + "\t" + s1 + "\t" + date + "\t" + CabinetDirectory() + file + "\t" +
           position;
  }
  std::vector<std::string> AllRows() {
    // In byte order the three Alpha rows come before the News row, and the missing-directory test
    // relies on that when it takes the first three. The News path has a dot after the directory
    // name because its index entry has no extension; Windows drops such a dot, so the path names
    // the same directory as "NEWS".
    return Sorted({Row("Alpha", "Sam Carver", "Cabin weekend plans", "05/03/1996 (Rcv)", "FOLDER01.ABC\\a1.msg", "0"),
                   Row("Alpha", "Group", "Cabin thread", "07/04/1996 (Snd)", "FOLDER01.ABC\\a3.thr", "1"),
                   Row("Alpha", "Group", "Cabin thread", "10/04/1996 (Rcv)", "FOLDER01.ABC\\a3.thr", "3"),
                   Row("News", "Hank Delaney", "News", "04/01/1997 (Snd)", "NEWS.\\n1.msg", "0")});
  }
  // Opens a new window at each call, so a test that loops over cases starts each one with an empty
  // result list and a fresh query.
  QuarrixFileSearch& ReadyWindow(std::initializer_list<const char*> folders, const char* pattern = "cabin") {
    QuarrixFileSearch& dialog = OpenSearchWindow();
    SetQuery(dialog, 1, pattern);
    SelectFolders(dialog, folders);
    return dialog;
  }
  // The tests read rows and flags straight after this call, so they count on the click returning
  // only when the run is over. Anything to be seen during a run has to be checked from a hook of
  // seam_.
  void Search(QuarrixFileSearch& dialog) { Click(dialog.GetHandle(), IDOK); }
  // The flag belongs to the application and not to one search window, which is why a run in one
  // window makes the others refuse.
  bool InProgress() const { return program_->App().SearchInProgress != 0; }
  // The system cursors are shared, so loading one again gives the same handle and comparing
  // handles is enough.
  static bool IsCursor(LPCSTR id) { return GetCursor() == LoadCursor(nullptr, id); }
};

TEST_F(SearchRun, FindsOneRowPerMatchingMessageWithItsHiddenPathAndPosition) {
  QuarrixFileSearch& dialog = ReadyWindow({"Alpha", "News"});
  Search(dialog);
  EXPECT_EQ(Sorted(ResultRows(dialog)), AllRows());
  EXPECT_TRUE(seam_.boxes.empty());
  EXPECT_TRUE(seam_.beeps.empty());
  EXPECT_FALSE(InProgress());
  // The Progress object outlives its window: the pointer stays usable after the run, and only the
  // window behind it is gone.
  EXPECT_FALSE(dialog.Progress->IsWindow());
  EXPECT_EQ(dialog.SubjectOnly, 0);

  // The looping sound from the program's own directory, then its stop.
  char module[MAX_PATH];
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string expected(module);
  // Cutting one past the last backslash keeps the backslash itself, so C:\dir\test.exe becomes
  // C:\dir\book.wav.
  expected = expected.substr(0, expected.rfind('\\') + 1) + "book.wav";
  ASSERT_EQ(seam_.sounds.size(), 2u);
  EXPECT_EQ(seam_.sounds[0].name, expected);
  // SND_LOOP needs SND_ASYNC, since the run must go on while the sound repeats. SND_NODEFAULT
  // keeps the system from playing its default sound if the file is not there.
  EXPECT_EQ(seam_.sounds[0].flags, static_cast<UINT>(SND_ASYNC | SND_NODEFAULT | SND_LOOP));
  EXPECT_EQ(seam_.sounds[1].name, "");
  EXPECT_EQ(seam_.sounds[1].flags, static_cast<UINT>(SND_ASYNC | SND_NODEFAULT));
}

TEST_F(SearchRun, SubjectTermsTakeAThreadFileWhole) {
  QuarrixFileSearch& dialog = ReadyWindow({"Alpha"});
  SetQuery(dialog, 2, "thread");
  Search(dialog);
  // The thread gives a single row made from its header, with the header's own date 02/02/1996 and
  // position 1, where the text query gives one row for each matching message.
  EXPECT_EQ(ResultRows(dialog), std::vector<std::string>{Row("Alpha", "Group", "Cabin thread", "02/02/1996 (Snd)",
                                                             "FOLDER01.ABC\\a3.thr", "1")});
  EXPECT_EQ(dialog.SubjectOnly, 1);
}

TEST_F(SearchRun, TheProgressWindowExistsOnlyDuringTheRunAndStartsIdleEachTime) {
  QuarrixFileSearch& dialog = ReadyWindow({"Alpha", "News"});
  // A file of the second folder is locked, so that the error box comes up when the first folder is
  // finished and the gauges have moved.
  const std::string lockedPath = CabinetDirectory() + "NEWS\\n1.msg";
  int starts = 0;
  // Called at the start of the sound, when the progress window is already up but no folder has
  // been read. The handler stays set for the second search too, which is how the gauges and
  // animations are shown to start afresh. A failed ASSERT leaves the handler only, not the test.
  seam_.onSoundStart = [&] {
    ++starts;
    AbortDialog& progress = *dialog.Progress;
    ASSERT_TRUE(progress.IsWindow());
    EXPECT_TRUE(IsWindowVisible(progress.GetHandle()));
    EXPECT_EQ(WindowText(progress.GetHandle()), "Search Progress");
    EXPECT_EQ(progress.FolderGauge->GetCaption(), "Idle...");
    EXPECT_EQ(progress.FolderGauge->GetValue(), 0);
    EXPECT_EQ(progress.TotalGauge->FormattedCaption(), "0%");
    EXPECT_EQ(progress.FileAnimation->GetFrame(), 1);
    EXPECT_EQ(progress.FolderAnimation->GetFrame(), 1);
  };
  // The file error in the second folder shows the run's state at that moment.
  seam_.onBox = [&](const SeamRecorder::Box&) {
    AbortDialog& progress = *dialog.Progress;
    ASSERT_TRUE(progress.IsWindow());
    EXPECT_EQ(progress.FolderGauge->GetCaption(), "News");
    EXPECT_EQ(progress.FolderGauge->GetValue(), 0);
    // One of the two selected folders is done, hence 50, while the gauge of the second folder
    // still stands at 0.
    EXPECT_EQ(progress.TotalGauge->GetValue(), 50);
    EXPECT_EQ(progress.FolderAnimation->GetFrame(), 1) << "second folder: frames 4 then 1";
    // The five files are all those in FOLDER01.ABC, including notes.txt and ff.msg, which give no
    // rows but still move the animation.
    EXPECT_NE(progress.FileAnimation->GetFrame(), 1) << "five files advanced it";
  };
  {
    LockedFile locked(lockedPath);
    ASSERT_TRUE(locked.Locked());
    Search(dialog);
  }
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(seam_.boxes.size(), 1u);
  EXPECT_FALSE(dialog.Progress->IsWindow());
  EXPECT_EQ(dialog.Progress->TotalGauge->GetValue(), 0);
  EXPECT_EQ(dialog.Progress->FolderGauge->GetValue(), 0);

  // The lock is gone by now and the checks in this handler describe the first run, so only the
  // sound handler is kept.
  seam_.onBox = nullptr;
  Search(dialog);
  EXPECT_EQ(starts, 2);
  EXPECT_FALSE(dialog.Progress->IsWindow());
}

TEST_F(SearchRun, AbortStopsAfterTheFileInHandKeepingItsRows) {
  const struct {
    const char* pattern;
    // The second case clicks Abort twice: the extra click must neither bring up a box nor change
    // the outcome.
    int clicks;
    size_t rows;
  } cases[] = {{"cabin", 1, 1}, {"cabin", 2, 1}, {"nowhere", 1, 0}};
  for (const auto& c : cases) {
    for (int i = 1; i <= 5; ++i)
      WriteFile("MANY", "m" + std::to_string(i) + ".msg",
                fixtures::MessageFileBytes(Mail(1, "Subject", "Author", {1, 1, 1996}, {}, "cabin")));
    // Replaces the index that SetUp wrote. Many has five matching files, so a run that ignored the
    // abort would show at least five rows instead of one.
    WriteCabinet({{"MANY", "Many"}, {"NEWS", "News"}});
    QuarrixFileSearch& dialog = ReadyWindow({"Many", "News"}, c.pattern);
    // The recorder gathers over the whole test, so what the previous case left must go before
    // boxes and beeps are counted.
    seam_.boxes.clear();
    seam_.beeps.clear();
    // Set anew for each case because it refers to this turn's dialog and case. The clicks are
    // posted, not sent, so they wait in the queue until the run itself handles messages; by then
    // the first file is in hand and its row is kept.
    seam_.onSoundStart = [&] {
      for (int i = 0; i < c.clicks; ++i)
        PostMessageA(GetDlgItem(dialog.Progress->GetHandle(), IDC_PROGRESS_ABORT), BM_CLICK, 0, 0);
    };
    Search(dialog);
    EXPECT_EQ(ResultRows(dialog).size(), c.rows) << c.pattern << c.clicks;
    EXPECT_EQ(dialog.StopRequested, 1);
    EXPECT_FALSE(InProgress());
    EXPECT_FALSE(dialog.Progress->IsWindow());
    // An aborted run without rows still gives the No Matches report. With one row it ends without
    // a box.
    if (c.rows == 0) {
      EXPECT_EQ(seam_.beeps, std::vector<UINT>{MB_ICONEXCLAMATION});
      ASSERT_EQ(seam_.boxes.size(), 1u);
      EXPECT_EQ(seam_.boxes[0].text, "Sorry, There were no files that matched your query");
      EXPECT_EQ(seam_.boxes[0].caption, "No Matches");
    } else {
      EXPECT_TRUE(seam_.boxes.empty());
    }
  }
}

TEST_F(SearchRun, AFileThatCannotBeOpenedIsAskedAbout) {
  // Its text matches, but it cannot be read while locked, so it must give no row even when the
  // search goes on.
  WriteFile("FOLDER01.ABC", "locked.msg",
            fixtures::MessageFileBytes(Mail(1, "Locked", "Nobody", {1, 1, 1996}, {}, "cabin")));
  const struct {
    int answer;
    bool goesOn;
  } cases[] = {{IDOK, true}, {IDCANCEL, false}};
  for (const auto& c : cases) {
    QuarrixFileSearch& dialog = ReadyWindow({"Alpha", "News"});
    seam_.boxes.clear();
    // The answer is set before the search because the box comes up inside the run.
    seam_.AnswerBoxes({c.answer});
    LockedFile locked(CabinetDirectory() + "FOLDER01.ABC\\locked.msg");
    ASSERT_TRUE(locked.Locked());
    Search(dialog);
    ASSERT_FALSE(seam_.boxes.empty());
    EXPECT_EQ(seam_.boxes[0].text, "Error opening file locked.msg\nContinue Search ?");
    EXPECT_EQ(seam_.boxes[0].caption, "File Error");
    EXPECT_EQ(seam_.boxes[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
    const std::vector<std::string> rows = ResultRows(dialog);
    if (c.goesOn) {
      EXPECT_EQ(Sorted(rows), AllRows());
      EXPECT_EQ(seam_.boxes.size(), 1u);
    } else {
      // Cancel ends the whole run and not just the folder. How many Alpha rows there are depends
      // on which files the directory listing gives before locked.msg, so only the folder is
      // checked.
      for (const std::string& row : rows) EXPECT_EQ(row.rfind("Alpha\t", 0), 0u) << "no later folder: " << row;
      // If locked.msg came first there are no rows, and the No Matches box follows the file error:
      // two boxes. With one row or more the file error is the only one.
      EXPECT_EQ(seam_.boxes.size(), rows.empty() ? 2u : 1u);
    }
    EXPECT_FALSE(InProgress());
    EXPECT_FALSE(dialog.Progress->IsWindow());
  }
}

// The cache directory of one test, and the packs turned on or off, for the program in this process.
class CacheSettings {
 public:
  explicit CacheSettings(const std::string& directory) { _putenv_s("QUARRIX_CACHE_DIR", directory.c_str()); }
  // The environment belongs to the process, so both variables are cleared here. Otherwise later
  // tests would run with this directory, or with the packs off, even when a failed assertion ended
  // the test early.
  ~CacheSettings() {
    _putenv_s("QUARRIX_CACHE_DIR", "");
    _putenv_s("QUARRIX_CACHE", "");
  }
  void TurnOff() { _putenv_s("QUARRIX_CACHE", "off"); }
};

// Gives 0 when the directory does not exist as well as when it holds no pack, since FindFirstFileA
// fails in both cases.
int PacksIn(const std::string& directory) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((directory + "\\*.pack").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  // FindFirstFileA has already delivered the first match, so it is counted before the next one is
  // asked for.
  do ++count;
  while (FindNextFileA(search, &found));
  FindClose(search);
  return count;
}

// The second search reads the folders from the pack that the first wrote: a file that no one can
// open still gives its rows, with no question; a folder changed since is read from its files.
TEST_F(SearchRun, ARepeatedSearchIsAnsweredFromThePack) {
  CacheSettings cache(root_ + "cache");
  Sleep(100);  // a pack is written only of files last changed a moment before the search
  QuarrixFileSearch& dialog = ReadyWindow({"Alpha", "News"});
  Search(dialog);
  EXPECT_EQ(Sorted(ResultRows(dialog)), AllRows());
  // Two folders were searched, and they share one pack.
  EXPECT_EQ(PacksIn(root_ + "cache"), 1);
  {
    // Reading a1.msg itself would now fail and raise the question, so its row together with an
    // empty box list shows that the folder came from the pack.
    LockedFile locked(CabinetDirectory() + "FOLDER01.ABC\\a1.msg");
    ASSERT_TRUE(locked.Locked());
    Search(dialog);
    EXPECT_EQ(Sorted(ResultRows(dialog)), AllRows());
    EXPECT_TRUE(seam_.boxes.empty());
    EXPECT_FALSE(InProgress());
    EXPECT_FALSE(dialog.Progress->IsWindow());

    // Changes News only. Its new row has to appear while Alpha, with a1.msg still locked, must
    // still come from the pack: four rows become five and there is no question.
    WriteFile("NEWS", "n2.msg",
              fixtures::MessageFileBytes(Mail(1, "More news", "Hank Delaney", {5, 1, 1997}, {}, "cabin")));
    Search(dialog);
    std::vector<std::string> expected = AllRows();
    expected.push_back(Row("News", "Hank Delaney", "More news", "05/01/1997 (Snd)", "NEWS.\\n2.msg", "0"));
    EXPECT_EQ(Sorted(ResultRows(dialog)), Sorted(expected));
    EXPECT_TRUE(seam_.boxes.empty());

    // Without the pack the locked file is asked about again.
    cache.TurnOff();
    // One answer is enough, as a1.msg is the only locked file.
    seam_.AnswerBoxes({IDOK});
    Search(dialog);
    ASSERT_EQ(seam_.boxes.size(), 1u);
    EXPECT_EQ(seam_.boxes[0].text, "Error opening file a1.msg\nContinue Search ?");
  }
}

TEST_F(SearchRun, AMissingFolderDirectoryEndsTheRunWithTheRowsSoFar) {
  // The run must end in the same way with and without the progress window, so both settings are
  // tried.
  for (bool abortsDisabled : {false, true}) {
    WriteFolders(abortsDisabled ? "AbortStatus=Yup\r\n" : "");
    // The index names News before Missing, yet the News row is not expected: the run reaches
    // Missing first, so folders are not taken in index order.
    QuarrixFileSearch& dialog = ReadyWindow({"Alpha", "Missing", "News"});
    seam_.boxes.clear();
    seam_.beeps.clear();
    Search(dialog);
    const std::vector<std::string> all = AllRows();
    EXPECT_EQ(Sorted(ResultRows(dialog)), std::vector<std::string>(all.begin(), all.begin() + 3)) << abortsDisabled;
    ASSERT_EQ(seam_.boxes.size(), 1u) << "no No Matches report";
    EXPECT_EQ(seam_.boxes[0].text, "Cannot find folder directory for data.");
    EXPECT_EQ(seam_.boxes[0].caption, "Directory Error");
    EXPECT_EQ(seam_.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_TRUE(seam_.beeps.empty());
    EXPECT_FALSE(InProgress());
    EXPECT_FALSE(dialog.Progress->IsWindow());
    // The early end has to restore the cursor as well, which matters most in the second turn,
    // where the run shows the wait cursor.
    EXPECT_TRUE(IsCursor(IDC_ARROW));
  }
}

TEST_F(SearchRun, WithAbortsDisabledThereIsNoProgressWindowNoSoundAndAWaitCursor) {
  WriteFolders("AbortStatus=Yup\r\n");
  QuarrixFileSearch& dialog = ReadyWindow({"Alpha", "News"});
  // The checks sit inside the handler, so without this flag the test would pass them by if no box
  // ever came.
  bool asked = false;
  seam_.onBox = [&](const SeamRecorder::Box& box) {
    asked = true;
    EXPECT_FALSE(dialog.Progress->IsWindow());
    EXPECT_TRUE(IsCursor(IDC_WAIT));
  };
  {
    LockedFile locked(CabinetDirectory() + "NEWS\\n1.msg");
    Search(dialog);
  }
  EXPECT_TRUE(asked);
  EXPECT_TRUE(IsCursor(IDC_ARROW));
  EXPECT_TRUE(seam_.sounds.empty());
  // The three Alpha rows; the News file was locked and gives none.
  EXPECT_EQ(ResultRows(dialog).size(), 3u);
  EXPECT_FALSE(InProgress());
}

// The wait cursor is the search dialog's while the run holds it: the dialog answers WM_SETCURSOR
// with it (also for its controls), and after a file-error box, which showed the arrow, the run
// goes on under the wait cursor. After the run the dialog leaves the cursor to the default.
TEST_F(SearchRun, WithAbortsDisabledTheSearchDialogKeepsTheWaitCursor) {
  WriteFolders("AbortStatus=Yup\r\n");
  QuarrixFileSearch& dialog = ReadyWindow({"Alpha", "News"});
  // Puts up the arrow first, so that a wait cursor afterwards can only come from the answer to
  // WM_SETCURSOR. For a control the default handling passes the message to the parent first, which
  // is how the dialog gets to answer for its result list too.
  auto setCursorMessage = [&](HWND window) {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return IsCursor(IDC_WAIT);
  };
  HWND resultList = GetDlgItem(dialog.GetHandle(), IDC_SEARCH_RESULT_LIST);
  std::vector<bool> waitAtBox;
  seam_.onBox = [&](const SeamRecorder::Box&) {
    // Recorded before the lines below change the cursor. At the second box it tells whether the
    // run put the wait cursor back after the arrow left by the first.
    waitAtBox.push_back(IsCursor(IDC_WAIT));
    EXPECT_TRUE(setCursorMessage(dialog.GetHandle()));
    EXPECT_TRUE(setCursorMessage(resultList));
    SetCursor(LoadCursor(nullptr, IDC_ARROW));  // as the box does under the mouse
  };
  {
    // Two files of one folder: the wait cursor is set once for it.
    LockedFile first(CabinetDirectory() + "FOLDER01.ABC\\a1.msg");
    LockedFile second(CabinetDirectory() + "FOLDER01.ABC\\a2.msg");
    Search(dialog);
  }
  EXPECT_EQ(waitAtBox, (std::vector<bool>{true, true}));
  EXPECT_TRUE(IsCursor(IDC_ARROW));
  EXPECT_FALSE(setCursorMessage(dialog.GetHandle()));
}

// The frame brought up during a search (as a click on it does) does not cover the progress
// dialog that it owns through the search window: Abort stays in reach, and the dialog is not
// activated for it.
TEST_F(SearchRun, TheProgressDialogStaysAboveTheFrameBroughtUpDuringARun) {
  QuarrixFileSearch& dialog = ReadyWindow({"Alpha", "News"});
  HWND frame = program_->FrameHandle();
  seam_.onSoundStart = [&] {
    // An owner is always a top-level window. The search window is a child inside the frame, so the
    // system makes the frame the owner, and an owned window stays above its owner.
    ASSERT_EQ(GetWindow(dialog.Progress->GetHandle(), GW_OWNER), frame);
    // With SWP_NOMOVE and SWP_NOSIZE the four zeros are ignored, and only the stacking order
    // changes.
    SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetActiveWindow(frame);
  };
  bool checked = false;
  // The check waits for the error box in the second folder, so that the run has gone on for a
  // whole folder after the frame came up and could have disturbed the order or the activation.
  seam_.onBox = [&](const SeamRecorder::Box&) {
    checked = true;
    EXPECT_TRUE(IsAbove(dialog.Progress->GetHandle(), frame));
    EXPECT_EQ(GetActiveWindow(), frame);
  };
  {
    LockedFile locked(CabinetDirectory() + "NEWS\\n1.msg");
    Search(dialog);
  }
  EXPECT_TRUE(checked);
}

TEST_F(SearchRun, OtherWindowsStayLiveButRefuseDuringARun) {
  QuarrixFileSearch& first = ReadyWindow({"Alpha", "News"});
  // These messages are sent, so each is handled to its end inside the first window's run, before
  // that run reads its folders.
  seam_.onSoundStart = [&] {
    SendMessageA(program_->FrameHandle(), WM_COMMAND, IDM_CABINET_SEARCH, 0);
    ASSERT_EQ(SearchDialogs().size(), 2u) << "a new window opens during a search";
    QuarrixFileSearch& second = *SearchDialogs().back();
    SetQuery(second, 1, "cabin");
    SelectFolders(second, {"News"});
    // The second window gets a query, a folder and a selected row, so nothing but the running
    // search can be the reason for the refusals.
    second.ResultList->AddString("row\twithout\tpath\t0");
    second.ResultList->SetSel(0, true);
    Click(second.GetHandle(), IDOK);
    Click(second.GetHandle(), IDC_SEARCH_VIEW_FILE);
    Click(second.GetHandle(), IDC_SEARCH_CLEAR);
    // The searching window itself must refuse a second start as well, or the run would be entered
    // again from within.
    Click(first.GetHandle(), IDOK);
    SendMessageA(program_->FrameHandle(), WM_COMMAND, IDM_WINDOW_CLOSE_ALL, 0);
    SendMessageA(program_->FrameHandle(), WM_COMMAND, IDM_EXIT, 0);
  };
  Search(first);
  // One text for each command, in the order of the clicks. Close All and Exit ask once each,
  // although two windows are open.
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"Please abort the current search before beginning another",
                                      "Please abort the current search before attempting to view a file",
                                      "Please abort search before attempting to clear this session.",
                                      "Please abort the current search before beginning another",
                                      "Please abort search before closing.", "Please abort search before closing."}));
  EXPECT_TRUE(seam_.modals.empty());
  ASSERT_EQ(SearchDialogs().size(), 2u);
  EXPECT_EQ(SearchDialogs().back()->ResultList->GetCount(), 1) << "the second window's list is untouched";
  EXPECT_EQ(Sorted(ResultRows(first)), AllRows());
  EXPECT_TRUE(IsWindow(program_->FrameHandle()));
  EXPECT_FALSE(InProgress());
}

// Rows made of the pieces a locale comparison treats specially: case, hyphens and apostrophes,
// accented letters, digits, blanks, tabs, punctuation, empty fields, repeats.
std::vector<std::string> TrickyRows() {
  static const char* const kPieces[] = {"Bench folder 001",
                                        "bench folder 001",
                                        "Inbox",
                                        "in-box",
                                        "In box",
                                        "co-op",
                                        "coop",
                                        "O'Brien",
                                        "OBrien",
                                        "\xE9t\xE9",
                                        "ete",
                                        "Et\xE9",
                                        "Zo\xEB",
                                        "zoe",
                                        "1",
                                        "10",
                                        "2",
                                        "",
                                        " ",
                                        "~",
                                        "_",
                                        "\xC4rger",
                                        "Arger",
                                        "-",
                                        "x\ty"};
  std::vector<std::string> rows;
  // A fixed seed gives the same rows at each run, so a difference found once can be found again.
  // The unsigned arithmetic wraps round by definition.
  unsigned seed = 12345;
  const auto next = [&seed](unsigned range) {
    seed = seed * 1103515245u + 12345u;
    // Takes the upper bits because the low bits of such a generator repeat after a short cycle.
    // The result lies between 0 and range - 1.
    return (seed >> 16) % range;
  };
  for (int i = 0; i < 600; ++i) {
    std::string row;
    // The number of fields, 1 to 4, is drawn once when the loop starts. Rows of one field are
    // drawn from only 25 pieces, so among 600 rows repeats are certain to be common.
    for (unsigned field = 0, fields = 1 + next(4); field < fields; ++field) {
      if (field > 0) row += '\t';
      row += kPieces[next(sizeof kPieces / sizeof kPieces[0])];
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> Contents(const owl::TListBox& list) {
  std::vector<std::string> contents;
  for (int i = 0; i < list.GetCount(); ++i) contents.push_back(list.GetString(i));
  return contents;
}

// The run puts its rows into the result list through a SortedListAdder.
TEST_F(SearchRun, RowsGoWhereTheSortedResultListWouldPutThem) {
  owl::TListBox* list = OpenSearchWindow().ResultList;
  const std::vector<std::string> rows = TrickyRows();
  // Runs the same sequence twice, once through the list box's own sorting and once through the
  // adder, so that the two contents can be compared row by row. The list is emptied before the
  // adder is made.
  const auto fill = [&](bool byAdder) {
    list->ClearList();
    owl::SortedListAdder adder(*list);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int index = byAdder ? adder.Add(rows[i]) : list->AddString(rows[i]);
      EXPECT_EQ(list->GetString(index), rows[i]) << "the index returned is the new string's";
      // Now and then a string that the list box sorts in itself: the adder keeps in step.
      if (i % 150 == 0) list->AddString(rows[i / 2]);
    }
    return Contents(*list);
  };
  const std::vector<std::string> byListBox = fill(false);
  // The extra strings go in at i = 0, 150, 300 and 450, which makes four more than rows.size().
  // Each repeats a row already in the list, so the adder also has to cope with equal strings it
  // did not add.
  EXPECT_EQ(byListBox.size(), rows.size() + 4);
  EXPECT_EQ(fill(true), byListBox);
}

TEST_F(SearchRun, RefusedRunsLeaveThePreviousResults) {
  QuarrixFileSearch& dialog = ReadyWindow({"Alpha", "News"});
  Search(dialog);
  ASSERT_EQ(ResultRows(dialog).size(), 4u);

  SelectFolders(dialog, {});
  // Moves the focus away from the folder list first, so that finding it there after the refusal
  // shows that the run put it there.
  SetFocus(GetDlgItem(dialog.GetHandle(), IDC_SEARCH_SET_QUERY));
  Search(dialog);
  ASSERT_EQ(seam_.boxes.size(), 1u);
  EXPECT_EQ(seam_.boxes[0].text, "You must select at least one Cabinet Folder to search.");
  EXPECT_EQ(seam_.boxes[0].caption, "Error");
  EXPECT_EQ(seam_.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_EQ(GetFocus(), dialog.FolderList->GetHandle());
  EXPECT_EQ(ResultRows(dialog).size(), 4u);
  EXPECT_FALSE(InProgress());

  // Now a folder is selected and the query is empty, so the query is the only thing left to refuse
  // for.
  search::Clear(dialog.Query);
  SelectFolders(dialog, {"Alpha"});
  Search(dialog);
  ASSERT_EQ(seam_.boxes.size(), 2u);
  EXPECT_EQ(seam_.boxes[1].text, "Please set up a Query.");
  EXPECT_EQ(ResultRows(dialog).size(), 4u);
  EXPECT_FALSE(InProgress());
  // A run that plays makes two entries, the start and the stop, so two entries after three clicks
  // mean that the refusals came before the sound.
  EXPECT_EQ(seam_.sounds.size(), 2u) << "only the first run played";
}

TEST_F(SearchRun, NoMatchBeepsAndSaysSo) {
  // Empty is among the folders to show that a directory without files is no error: the only box is
  // the No Matches one.
  QuarrixFileSearch& dialog = ReadyWindow({"Alpha", "Empty", "News"}, "nowhere");
  Search(dialog);
  EXPECT_TRUE(ResultRows(dialog).empty());
  EXPECT_EQ(seam_.beeps, std::vector<UINT>{MB_ICONEXCLAMATION});
  ASSERT_EQ(seam_.boxes.size(), 1u);
  EXPECT_EQ(seam_.boxes[0].text, "Sorry, There were no files that matched your query");
  EXPECT_EQ(seam_.boxes[0].caption, "No Matches");
  EXPECT_EQ(seam_.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_FALSE(InProgress());
}

TEST_F(SearchRun, WithNeitherBoxTickedTheShownCabinetIsSearched) {
  // Main points at an index that does not exist, so falling back to it when neither box is ticked
  // would fail. The real index can be reached only as the Alias cabinet.
  WriteSettingsFile("[Directorys]\r\nCab=" + root_ + "NOWHERE\\cabinet.dat\r\nAliasCab=" + IndexPath() +
                    "\r\n[Processing]\r\nCabinet=Alias\r\n");
  QuarrixFileSearch& dialog = ReadyWindow({"Alpha", "News"});
  Search(dialog);
  EXPECT_EQ(Sorted(ResultRows(dialog)), AllRows());
  EXPECT_TRUE(seam_.boxes.empty());
}

}  // namespace
