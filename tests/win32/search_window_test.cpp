// The search window: numbering, its fixed size, the set-up from the chosen cabinet, Clear,
// Select All Folders, the Main and Aux reloads, the guarded commands and the close query.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/JMDIClient.h"
#include "app/TApp.h"
#include "search_fixture.h"
#include "searchwin/JMDIChild.h"
#include "searchwin/QuarrixFileSearch.h"
#include "settings_file_support.h"
#include "tools/cabinet_writer.h"
#include "winbase/resource.h"

namespace {

bool Checked(QuarrixFileSearch& dialog, int id) { return IsDlgButtonChecked(dialog.GetHandle(), id) == BST_CHECKED; }

// The user's click on a check box: it toggles itself, then its parent hears of it.
void ClickBox(QuarrixFileSearch& dialog, int id) { SendDlgItemMessageA(dialog.GetHandle(), id, BM_CLICK, 0, 0); }

// The name is the part of a row before its first tab. A row without a tab is taken whole, since
// find then gives npos.
std::vector<std::string> FolderNames(QuarrixFileSearch& dialog) {
  std::vector<std::string> names;
  for (int i = 0; i < dialog.FolderList->GetCount(); ++i) {
    const std::string row = dialog.FolderList->GetString(i);
    names.push_back(row.substr(0, row.find('\t')));
  }
  return names;
}

// Three cabinets with different folder names, so the folder list alone tells which index was
// loaded. No search over these folders gets under way in this class, so it writes indexes and no
// messages.
class SearchWindow : public SearchWindowTest {
 protected:
  void SetUp() override {
    SearchWindowTest::SetUp();
    WriteCabinet({{"FOLDER01ABC", "Letters"}, {"NEWS", "News"}});
    // A second index for the Aux cabinet and one for the Alias cabinet.
    std::vector<fixtures::FolderRecord> aux{{"RECIPES", "Recipes"}};
    WriteAt(root_ + "SECOND", "cabinet.dat", fixtures::CabinetIndexBytes(aux));
    std::vector<fixtures::FolderRecord> alias{{"GARDEN", "Garden"}};
    WriteAt(root_ + "THIRD", "cabinet.dat", fixtures::CabinetIndexBytes(alias));
  }
  // All three paths are written each time, and only the last setting chooses among them. Tests
  // call this before they open a window, because the window loads its folder list while it is set
  // up.
  void WriteSettings(const std::string& cabinet) {
    WriteSettingsFile("[Directorys]\r\nCab=" + IndexPath() + "\r\nAuxCab=" + root_ +
                      "SECOND\\cabinet.dat\r\nAliasCab=" + root_ +
                      "THIRD\\cabinet.dat\r\n[Processing]\r\nCabinet=" + cabinet + "\r\n");
  }
  // Pretends that a search is running by setting the flag that the guards look at, with no run
  // behind it. Tests set it back before they end, since closing and Exit are refused while it is
  // on.
  void SetSearchInProgress(bool on) { program_->App().SearchInProgress = on ? 1 : 0; }
};

TEST_F(SearchWindow, NumbersWindowsFromZeroAndNeverReusesANumber) {
  QuarrixFileSearch& first = OpenSearchWindow();
  QuarrixFileSearch& second = OpenSearchWindow();
  EXPECT_EQ(WindowText(ChildOf(first)), "Quarrix Cabinet Search, Number 0");
  EXPECT_EQ(WindowText(ChildOf(second)), "Quarrix Cabinet Search, Number 1");
  Click(first.GetHandle(), IDCANCEL);
  // The window does not go within the click: messages have to be handled before it leaves the
  // list, so the test waits for the count to drop.
  program_->PumpUntil([&] { return SearchDialogs().size() == 1; });
  ASSERT_EQ(SearchDialogs().size(), 1u);
  QuarrixFileSearch& third = OpenSearchWindow();
  EXPECT_EQ(WindowText(ChildOf(third)), "Quarrix Cabinet Search, Number 2");
  // Counts windows ever opened: 3, although one of them is closed and two are left.
  EXPECT_EQ(program_->Client().SearchCount, 3);
  EXPECT_TRUE(seam_.boxes.empty());
}

TEST_F(SearchWindow, IsFixedToTheDialogsSizeWithoutMaximiseBox) {
  QuarrixFileSearch& dialog = OpenSearchWindow();
  HWND child = ChildOf(dialog);
  auto* window = dynamic_cast<JMDIChild*>(owl::TWindow::FromHandle(child));
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(GetWindowLongA(child, GWL_STYLE) & WS_MAXIMIZEBOX);
  // LR_SHARED gives the same handle for the same resource and size, which makes the comparison
  // with the window's own icon meaningful.
  HICON icon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_SEARCH_WINDOW), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(child, WM_GETICON, ICON_BIG, 0)), icon);

  RECT outer;
  GetWindowRect(child, &outer);
  RECT area;
  GetClientRect(child, &area);
  const RECT client = dialog.GetWindowRect();
  EXPECT_EQ(area.right, client.right - client.left) << "shrunk around the dialog";
  EXPECT_EQ(area.bottom, client.bottom - client.top);
  // The least and the greatest size both equal the present outer size, borders and caption
  // included, and that is what leaves the user nothing to drag.
  EXPECT_EQ(window->MinTrackWidth, outer.right - outer.left);
  EXPECT_EQ(window->MaxWidth, outer.right - outer.left);
  EXPECT_EQ(window->MinTrackHeight, outer.bottom - outer.top);
  EXPECT_EQ(window->MaxHeight, outer.bottom - outer.top);

  // Starts from zeros, so the sizes read below must have been filled in while the message was
  // handled.
  MINMAXINFO sizes{};
  SendMessageA(child, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&sizes));
  EXPECT_EQ(sizes.ptMaxSize.x, window->MaxWidth);
  EXPECT_EQ(sizes.ptMaxSize.y, window->MaxHeight);
  EXPECT_EQ(sizes.ptMaxTrackSize.x, window->MaxWidth);
  EXPECT_EQ(sizes.ptMinTrackSize.y, window->MinTrackHeight);

  // Maximising keeps the size.
  SendMessageA(program_->Client().GetHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0);
  program_->Pump();
  // Maximising would normally stretch the child over the client area. The size limits are what
  // hold it to the same width and height.
  RECT after;
  GetWindowRect(child, &after);
  EXPECT_EQ(after.right - after.left, outer.right - outer.left);
  EXPECT_EQ(after.bottom - after.top, outer.bottom - outer.top);
}

TEST_F(SearchWindow, SetUpTicksTheChosenCabinetsBoxAndListsItsFolders) {
  const struct {
    const char* word;
    bool main, aux;
    // The two Basket rows are in none of the indexes written by SetUp, so the window adds them to
    // whichever cabinet it shows. Main thus lists 2 + 2 = 4 names, Aux and Alias 2 + 1 = 3. Alias
    // has no box of its own, so both stay unticked.
    std::vector<std::string> names;
  } cases[] = {
      {"Main", true, false, {"Basket - IN", "Basket - OUT", "Letters", "News"}},
      {"Aux", false, true, {"Basket - IN", "Basket - OUT", "Recipes"}},
      {"Alias", false, false, {"Basket - IN", "Basket - OUT", "Garden"}},
  };
  for (const auto& c : cases) {
    WriteSettings(c.word);
    QuarrixFileSearch& dialog = OpenSearchWindow();
    EXPECT_EQ(Checked(dialog, IDC_SEARCH_MAIN_CABINET), c.main) << c.word;
    EXPECT_EQ(Checked(dialog, IDC_SEARCH_AUX_CABINET), c.aux) << c.word;
    EXPECT_EQ(FolderNames(dialog), c.names) << c.word;
  }
  EXPECT_TRUE(seam_.boxes.empty());
}

// A missing index, a device in its place (the tests run under Wine, where Z:\dev\zero is the
// Unix device: read as a file it would never end) and an index larger than any can be: the
// same box, at once, and the window closes.
TEST_F(SearchWindow, AnIndexThatCannotBeOpenedIsReportedAndTheWindowCloses) {
  // 20 + 30 * 32765 is 982,970, and the one byte more takes the file over that size.
  WriteAt(root_ + "HUGE", "cabinet.dat", std::string(20 + 30 * 32765 + 1, 'x'));
  for (const std::string& index :
       {root_ + "NOWHERE\\cabinet.dat", std::string("Z:\\dev\\zero"), root_ + "HUGE\\cabinet.dat"}) {
    seam_.boxes.clear();
    WriteSettingsFile("[Directorys]\r\nCab=" + index + "\r\n");
    // The result is not kept, because the window closes itself. The box has been shown when the
    // call returns, but the window goes only once further messages are handled, hence the wait
    // below, which also leaves no window over for the next index.
    OpenSearchWindow();
    ASSERT_EQ(seam_.boxes.size(), 1u) << index;
    EXPECT_EQ(seam_.boxes[0].text, "Error opening Cabinet.dat, Please check the directory settings in Preferences.");
    EXPECT_EQ(seam_.boxes[0].caption, "File Error");
    EXPECT_EQ(seam_.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
    EXPECT_TRUE(program_->PumpUntil([&] { return SearchDialogs().empty(); })) << index;
  }
}

TEST_F(SearchWindow, AnIndexThatCannotBeOpenedDuringASearchLeavesTheWindowOpenAndEmpty) {
  // Opened while the index can still be read, so it stays as the first of the two windows counted
  // below.
  OpenSearchWindow();
  WriteSettingsFile("[Directorys]\r\nCab=" + root_ + "NOWHERE\\cabinet.dat\r\n");
  SetSearchInProgress(true);
  QuarrixFileSearch& dialog = OpenSearchWindow();
  program_->Pump();
  // The second text is the one the guarded Cancel button gives: a window that failed to load
  // closes itself by way of Cancel, and during a search that is refused like the user's own click.
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"Error opening Cabinet.dat, Please check the directory settings in Preferences.",
                                      "The Cancel function is suspended until you abort the search !!"}));
  ASSERT_EQ(SearchDialogs().size(), 2u);
  EXPECT_EQ(dialog.FolderList->GetCount(), 0);
  SetSearchInProgress(false);
}

TEST_F(SearchWindow, ClearEmptiesQueryResultsAndFolderSelectionButKeepsFoldersAndBoxes) {
  WriteSettings("Main");
  QuarrixFileSearch& dialog = OpenSearchWindow();
  // Fills everything that Clear has to empty. The result row is made up, with no file behind it,
  // since nothing here opens it.
  SetQuery(dialog, 1, "cabin");
  dialog.ShowQuery();
  dialog.ResultList->AddString("Letters\tSam\tHello\t01/02/1996 (Rcv)\tC:\\x\\y\t0");
  SelectFolders(dialog, {"Letters", "News"});
  CheckDlgButton(dialog.GetHandle(), IDC_SEARCH_SELECT_ALL_FOLDERS, BST_CHECKED);

  Click(dialog.GetHandle(), IDC_SEARCH_CLEAR);
  EXPECT_EQ(dialog.Query.Terms[0].Field, search::FieldCode::None);
  EXPECT_EQ(ControlText(dialog.GetHandle(), IDC_SEARCH_QUERY_DISPLAY), "");
  EXPECT_EQ(dialog.ResultList->GetCount(), 0);
  EXPECT_EQ(dialog.FolderList->GetSelCount(), 0);
  EXPECT_FALSE(Checked(dialog, IDC_SEARCH_SELECT_ALL_FOLDERS));
  // Two baskets, Letters and News: the rows stay and only their selection is gone.
  EXPECT_EQ(dialog.FolderList->GetCount(), 4);
  EXPECT_TRUE(Checked(dialog, IDC_SEARCH_MAIN_CABINET));

  // Neither a query nor a folder is left now, and the one box asks for the query, so the query is
  // checked before the folders.
  Click(dialog.GetHandle(), IDC_SEARCH_RUN);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please set up a Query."});
}

TEST_F(SearchWindow, SelectAllFoldersSelectsAndDeselectsAndAHandSelectionUnticksIt) {
  WriteSettings("Main");
  QuarrixFileSearch& dialog = OpenSearchWindow();
  ClickBox(dialog, IDC_SEARCH_SELECT_ALL_FOLDERS);
  EXPECT_EQ(dialog.FolderList->GetSelCount(), 4);
  ClickBox(dialog, IDC_SEARCH_SELECT_ALL_FOLDERS);
  EXPECT_EQ(dialog.FolderList->GetSelCount(), 0);
  ClickBox(dialog, IDC_SEARCH_SELECT_ALL_FOLDERS);
  ASSERT_TRUE(Checked(dialog, IDC_SEARCH_SELECT_ALL_FOLDERS));

  // A click of the mouse on the first row selects it alone and notifies the dialog.
  HWND list = dialog.FolderList->GetHandle();
  // A real click is needed here: a selection set by LB_SETSEL does not notify the parent, and it
  // is the notification that unticks the box. The point (5, 3) lies in the first row.
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 3));
  SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(5, 3));
  EXPECT_EQ(dialog.FolderList->GetSelCount(), 1);
  EXPECT_FALSE(Checked(dialog, IDC_SEARCH_SELECT_ALL_FOLDERS));

  // Also during a search.
  CheckDlgButton(dialog.GetHandle(), IDC_SEARCH_SELECT_ALL_FOLDERS, BST_CHECKED);
  // Selecting rows by hand is not refused while a search runs, unlike the Select All box. The tick
  // must still go, and no box may appear.
  SetSearchInProgress(true);
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 3));
  SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(5, 3));
  EXPECT_FALSE(Checked(dialog, IDC_SEARCH_SELECT_ALL_FOLDERS));
  SetSearchInProgress(false);
  EXPECT_TRUE(seam_.boxes.empty());
}

TEST_F(SearchWindow, MainAndAuxReloadTheFolderListOnEveryClick) {
  WriteSettings("Main");
  QuarrixFileSearch& dialog = OpenSearchWindow();
  SelectFolders(dialog, {"News"});
  CheckDlgButton(dialog.GetHandle(), IDC_SEARCH_SELECT_ALL_FOLDERS, BST_CHECKED);
  ClickBox(dialog, IDC_SEARCH_MAIN_CABINET);  // already the active cabinet
  // The click itself has just unticked this box, as it was ticked before. The reload has to tick
  // it again, since Main is still the cabinet shown.
  EXPECT_TRUE(Checked(dialog, IDC_SEARCH_MAIN_CABINET));
  EXPECT_FALSE(Checked(dialog, IDC_SEARCH_AUX_CABINET));
  EXPECT_EQ(dialog.FolderList->GetSelCount(), 0) << "reloaded: the selection is lost";
  EXPECT_EQ(FolderNames(dialog), (std::vector<std::string>{"Basket - IN", "Basket - OUT", "Letters", "News"}));
  EXPECT_FALSE(Checked(dialog, IDC_SEARCH_SELECT_ALL_FOLDERS));

  // The two boxes exclude each other: ticking Aux must also untick Main.
  ClickBox(dialog, IDC_SEARCH_AUX_CABINET);
  EXPECT_FALSE(Checked(dialog, IDC_SEARCH_MAIN_CABINET));
  EXPECT_TRUE(Checked(dialog, IDC_SEARCH_AUX_CABINET));
  EXPECT_EQ(FolderNames(dialog), (std::vector<std::string>{"Basket - IN", "Basket - OUT", "Recipes"}));
  EXPECT_TRUE(seam_.boxes.empty());
}

TEST_F(SearchWindow, MainAndAuxDuringASearchRefuseAndPutTheBoxesBack) {
  const struct {
    const char* cabinet;
    int clicked;
    // The click toggles the box before the dialog hears of it, so a refusal has to undo that.
    // Clicking Aux while Main is shown ticks both for a moment, and clicking Main unticks both.
    // With Alias both must end up unticked.
    bool main, aux;  // afterwards: as before the click
  } cases[] = {
      {"Main", IDC_SEARCH_AUX_CABINET, true, false},    {"Main", IDC_SEARCH_MAIN_CABINET, true, false},
      {"Aux", IDC_SEARCH_MAIN_CABINET, false, true},    {"Aux", IDC_SEARCH_AUX_CABINET, false, true},
      {"Alias", IDC_SEARCH_MAIN_CABINET, false, false}, {"Alias", IDC_SEARCH_AUX_CABINET, false, false},
  };
  for (const auto& c : cases) {
    WriteSettings(c.cabinet);
    QuarrixFileSearch& dialog = OpenSearchWindow();
    // Row 2 is the first after the two baskets. A reload loses the selection, so finding {2}
    // afterwards shows that the list was not even reloaded with the same folders.
    dialog.FolderList->SetSel(2, true);
    const std::vector<std::string> before = FolderNames(dialog);
    seam_.boxes.clear();
    SetSearchInProgress(true);
    ClickBox(dialog, c.clicked);
    // Switched off before the checks, so that a failed ASSERT cannot leave the flag on.
    SetSearchInProgress(false);
    ASSERT_EQ(seam_.boxes.size(), 1u) << c.cabinet << c.clicked;
    EXPECT_EQ(seam_.boxes[0].text, "Please donot change the folder list whilst a search is in progress");
    EXPECT_EQ(seam_.boxes[0].caption, "Search in Progress");
    EXPECT_EQ(Checked(dialog, IDC_SEARCH_MAIN_CABINET), c.main) << c.cabinet << c.clicked;
    EXPECT_EQ(Checked(dialog, IDC_SEARCH_AUX_CABINET), c.aux) << c.cabinet << c.clicked;
    EXPECT_EQ(FolderNames(dialog), before);
    EXPECT_EQ(dialog.FolderList->GetSelIndexes(), std::vector<int>{2});
  }
}

TEST_F(SearchWindow, GuardedCommandsRefuseDuringASearchAndChangeNothing) {
  WriteSettings("Main");
  QuarrixFileSearch& dialog = OpenSearchWindow();
  SetQuery(dialog, 2, "party");
  dialog.ShowQuery();
  const std::string display = ControlText(dialog.GetHandle(), IDC_SEARCH_QUERY_DISPLAY);
  dialog.ResultList->AddString("Letters\tSam\tHello\t01/02/1996 (Rcv)\tC:\\x\\y\t0");
  SelectFolders(dialog, {"News"});
  const struct {
    int id;
    const char* text;
  } cases[] = {
      {IDC_SEARCH_SET_QUERY, "Please abort search before changing the query."},
      {IDC_SEARCH_CLEAR, "Please abort search before attempting to clear this session."},
      {IDC_SEARCH_CANCEL, "The Cancel function is suspended until you abort the search !!"},
      {IDC_SEARCH_SELECT_ALL_FOLDERS, "Please abort search before changing folder selection."},
  };
  SetSearchInProgress(true);
  for (const auto& c : cases) {
    seam_.boxes.clear();
    // The two clicks meet the box in both states. The first finds it ticked and the second finds
    // it unticked, and after either refusal it must be unticked rather than back as it was.
    if (c.id == IDC_SEARCH_SELECT_ALL_FOLDERS) {
      CheckDlgButton(dialog.GetHandle(), c.id, BST_CHECKED);  // ticked before: unticked after
      ClickBox(dialog, c.id);
      ClickBox(dialog, c.id);
      EXPECT_FALSE(Checked(dialog, c.id));
    } else {
      Click(dialog.GetHandle(), c.id);
    }
    // Asks for at least one box and not exactly one, because the Select All case clicks twice.
    ASSERT_FALSE(seam_.boxes.empty()) << c.text;
    EXPECT_EQ(seam_.boxes[0].text, c.text);
    EXPECT_EQ(seam_.boxes[0].caption, "Search in Progress");
    EXPECT_EQ(seam_.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  }
  // Lets anything the refused commands may have queued, such as a close, take effect while the
  // flag is still on, before the windows are counted.
  program_->Pump();
  SetSearchInProgress(false);
  EXPECT_TRUE(seam_.modals.empty()) << "no Query Helper";
  ASSERT_EQ(SearchDialogs().size(), 1u) << "not cancelled";
  EXPECT_EQ(ControlText(dialog.GetHandle(), IDC_SEARCH_QUERY_DISPLAY), display);
  EXPECT_EQ(dialog.Query.Count, 1);
  EXPECT_EQ(dialog.ResultList->GetCount(), 1);
  EXPECT_EQ(FolderNames(dialog).size(), 4u);
  EXPECT_EQ(dialog.FolderList->GetSelCount(), 1);
}

TEST_F(SearchWindow, ClosingIsRefusedOnceDuringASearchAndAllowedOtherwise) {
  WriteSettings("Main");
  QuarrixFileSearch& first = OpenSearchWindow();
  OpenSearchWindow();
  SetSearchInProgress(true);
  // Three ways to close, with two windows open. Close All and Exit concern both windows, yet one
  // refusal must be enough to end the attempt, so the user sees a single box.
  const struct {
    const char* how;
    std::function<void()> close;
  } attempts[] = {
      {"close box", [&] { SendMessageA(ChildOf(first), WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Close All", [&] { SendMessageA(program_->FrameHandle(), WM_COMMAND, IDM_WINDOW_CLOSE_ALL, 0); }},
      {"Exit", [&] { SendMessageA(program_->FrameHandle(), WM_COMMAND, IDM_EXIT, 0); }},
  };
  for (const auto& attempt : attempts) {
    seam_.boxes.clear();
    attempt.close();
    program_->Pump();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please abort search before closing."}) << attempt.how;
    EXPECT_EQ(SearchDialogs().size(), 2u) << attempt.how;
    ASSERT_TRUE(IsWindow(program_->FrameHandle()));
  }
  SetSearchInProgress(false);
  seam_.boxes.clear();
  // With the flag off the same commands go through without a question. The dialog behind first is
  // gone after this, and Close All then takes the remaining window.
  SendMessageA(ChildOf(first), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(program_->PumpUntil([&] { return SearchDialogs().size() == 1; }));
  SendMessageA(program_->FrameHandle(), WM_COMMAND, IDM_WINDOW_CLOSE_ALL, 0);
  EXPECT_TRUE(program_->PumpUntil([&] { return SearchDialogs().empty(); }));
  EXPECT_TRUE(seam_.boxes.empty());
}

TEST_F(SearchWindow, TheStopRequestOnlySetsTheFlag) {
  WriteSettings("Main");
  QuarrixFileSearch& dialog = OpenSearchWindow();
  ASSERT_EQ(dialog.StopRequested, 0);
  // Posted with no search running, so the message can do nothing but set the flag. A run that is
  // aborted ends with the same flag at 1.
  PostMessageA(dialog.GetHandle(), WM_USER + 2, 0, 0);
  program_->Pump();
  EXPECT_EQ(dialog.StopRequested, 1);
  EXPECT_TRUE(seam_.boxes.empty());
}

}  // namespace
