// The Message Detail dialog opened from a search window: View File and the double-click on a
// result row, their refusals, and Up and Dwn walking the result list from inside the dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/TApp.h"
#include "search/hit_row.h"
#include "search_fixture.h"
#include "searchwin/QuarrixFileSearch.h"
#include "settings_file_support.h"
#include "tools/cabinet_writer.h"
#include "winbase/resource.h"

namespace {

// What the dialog tells of the message in front: its identifier and its place in the file.
std::string Shown(HWND dialog) {
  // Both parts are empty when the dialog shows no message, which leaves just the separator.
  return ControlText(dialog, IDC_DETAIL_MESSAGE_ID) + " | " + ControlText(dialog, IDC_DETAIL_STATUS);
}

// The identifier the dialog shows for the message a result row names.
std::string ShownFor(const std::string& row) {
  // Works only for a row that parses, as the result is used unchecked. Position 0 stands for a
  // single message; any other is the number within a thread, so position 3 in T.MSG gives "T.MSG
  // #3 | Message 3 of 3". The total is fixed at 3, the size of the one thread the fixture writes.
  const search::HitTarget target = *search::ParseHitRow(row);
  const std::string name = target.path.substr(target.path.rfind('\\') + 1);
  if (target.position == 0) return name + " | Single message";
  return name + " #" + std::to_string(target.position) + " | Message " + std::to_string(target.position) + " of 3";
}

// Runs a real search once per test and keeps its rows in list order, so an index into `rows_` is
// also an index into the result list. That holds until a test adds a row of its own.
class DetailNavigation : public SearchWindowTest {
 protected:
  // One folder holding two single messages and a thread of three, all matching "fruit"; the
  // search runs without the progress window and sound.
  void SetUp() override {
    SearchWindowTest::SetUp();
    WriteCabinet({{"LETTERS", "Letters"}}, "AbortStatus=Yup\r\nSound & Animation=Nope\r\n");
    fixtures::Message single;
    single.received = {2, 5, 1996};
    single.subject = "Apples";
    single.authorName = "Anna";
    single.text = "fruit from Anna";
    WriteFile("LETTERS", "A.MSG", fixtures::MessageFileBytes(single));
    // The same object is written again, so the second message keeps the date of the first.
    single.subject = "Cherries";
    single.authorName = "Carl";
    single.text = "fruit from Carl";
    WriteFile("LETTERS", "C.MSG", fixtures::MessageFileBytes(single));
    fixtures::Message thread;
    thread.subject = "Bananas";
    thread.authorName = "Bert";
    std::vector<fixtures::ThreadMessage> messages(3);
    for (int n = 0; n < 3; ++n) {
      messages[n].received = {n + 1, 5, 1996};
      messages[n].text = "fruit number " + std::to_string(n + 1);
    }
    WriteFile("LETTERS", "T.MSG", fixtures::ThreadFileBytes(thread, messages));

    search_ = &OpenSearchWindow();
    SelectFolders(*search_, {"Letters"});
    SetQuery(*search_, 1, "fruit");
    Click(search_->GetHandle(), IDC_SEARCH_RUN);
    program_->Pump();
    rows_ = ResultRows(*search_);
    // Two single messages and three thread messages give five rows; the tests index into them, so
    // any other number stops here.
    ASSERT_EQ(rows_.size(), 5u);
    // Drops boxes shown during the search, so that the tests count only their own.
    seam_.boxes.clear();
  }

  // Finds a row by what the dialog would show for it, so tests need not know the sort order. An
  // unknown text records a failure and returns 0, which lets the test go on with a valid index.
  int RowOf(const std::string& shown) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (ShownFor(rows_[i]) == shown) return static_cast<int>(i);
    ADD_FAILURE() << "no row for " << shown;
    return 0;
  }
  void SelectOnly(int index) {
    // Several rows can be selected at once, so all are cleared before the one is set.
    search_->ResultList->SetSelItemRange(false, 0, search_->ResultList->GetCount() - 1);
    search_->ResultList->SetSel(index, true);
  }
  std::vector<int> Selected() const { return search_->ResultList->GetSelIndexes(); }

  QuarrixFileSearch* search_ = nullptr;
  std::vector<std::string> rows_;
};

TEST_F(DetailNavigation, ViewFileAndADoubleClickOpenTheDialogOnTheSelectedRow) {
  const int row = RowOf("T.MSG #3 | Message 3 of 3");
  HWND list = GetDlgItem(search_->GetHandle(), IDC_SEARCH_RESULT_LIST);
  const struct {
    const char* how;
    WPARAM command;
  } openings[] = {
      {"View File", MAKEWPARAM(IDC_SEARCH_VIEW_FILE, BN_CLICKED)},
      {"double-click", MAKEWPARAM(IDC_SEARCH_RESULT_LIST, LBN_DBLCLK)},
  };
  for (const auto& opening : openings) {
    SelectOnly(row);
    std::string shown;
    HWND owner = nullptr;
    RECT place{};
    // The handler runs while the dialog is open, and its last click closes it. It only collects
    // what it sees; the checks follow once SendMessageA has returned.
    seam_.OnModal(IDD_MESSAGE_DETAIL, [&](HWND dialog) {
      shown = Shown(dialog) + " | " + ControlText(dialog, IDC_DETAIL_TEXT);
      owner = GetWindow(dialog, GW_OWNER);
      GetWindowRect(dialog, &place);
      Click(dialog, IDC_DETAIL_OK);
    });
    // Forgets the dialog of the previous opening, so that each pass expects exactly one.
    seam_.modals.clear();
    // A control's WM_COMMAND carries the handle of the sending control, so each opening passes its
    // own.
    const LPARAM from = opening.command == MAKEWPARAM(IDC_SEARCH_VIEW_FILE, BN_CLICKED)
                            ? reinterpret_cast<LPARAM>(GetDlgItem(search_->GetHandle(), IDC_SEARCH_VIEW_FILE))
                            : reinterpret_cast<LPARAM>(list);
    SendMessageA(search_->GetHandle(), WM_COMMAND, opening.command, from);
    EXPECT_EQ(seam_.modals, std::vector<int>{IDD_MESSAGE_DETAIL}) << opening.how;
    EXPECT_EQ(shown, "T.MSG #3 | Message 3 of 3 | fruit number 3") << opening.how;
    // The search dialog is a child window, and Windows gives a dialog the top-level window above
    // such a child as its owner.
    EXPECT_EQ(owner, GetAncestor(search_->GetHandle(), GA_ROOT)) << opening.how;
    const RECT outer = search_->GetWindowRect();
    // The dialog is centred across the search window: with the window from 100 to 700 and a dialog
    // 400 wide, left is 100 + 300 - 200 = 200. The vertical place is not checked.
    EXPECT_EQ(place.left, outer.left + (outer.right - outer.left) / 2 - (place.right - place.left) / 2) << opening.how;
    EXPECT_EQ(Selected(), std::vector<int>{row}) << opening.how;
  }
  EXPECT_TRUE(seam_.boxes.empty());
}

TEST_F(DetailNavigation, UpAndDwnWalkTheListAndBeepAtBothEnds) {
  const int last = static_cast<int>(rows_.size()) - 1;
  SelectOnly(1);
  seam_.OnModal(IDD_MESSAGE_DETAIL, [&](HWND dialog) {
    // Button 0 clicks nothing and checks the state at opening. `beeps` is the running total, not
    // the number for this step.
    struct Step {
      int button;
      int row;  // the row shown and selected afterwards
      std::size_t beeps;
    };
    // With five rows, `last` is 4. The walk opens on row 1, goes up to 0, beeps there, goes down
    // through 1 to 4, beeps again at 4, and steps back to 3.
    std::vector<Step> steps = {{0, 1, 0}, {IDC_DETAIL_PREV_HIT, 0, 0}, {IDC_DETAIL_PREV_HIT, 0, 1}};
    for (int row = 1; row <= last; ++row) steps.push_back({IDC_DETAIL_NEXT_HIT, row, 1});
    steps.push_back({IDC_DETAIL_NEXT_HIT, last, 2});
    steps.push_back({IDC_DETAIL_PREV_HIT, last - 1, 2});
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (steps[i].button) Click(dialog, steps[i].button);
      EXPECT_EQ(Shown(dialog), ShownFor(rows_[steps[i].row])) << "step " << i;
      EXPECT_EQ(Selected(), std::vector<int>{steps[i].row}) << "step " << i;
      EXPECT_EQ(seam_.beeps.size(), steps[i].beeps) << "step " << i;
    }
    Click(dialog, IDC_DETAIL_OK);
  });
  Click(search_->GetHandle(), IDC_SEARCH_VIEW_FILE);
  EXPECT_EQ(seam_.modals, std::vector<int>{IDD_MESSAGE_DETAIL});
  EXPECT_TRUE(seam_.boxes.empty());
  // The selection made from inside the dialog outlives it.
  EXPECT_EQ(Selected(), std::vector<int>{last - 1});
}

TEST_F(DetailNavigation, AfterUpOrDwnNxtAndPrevWalkTheNewRowsFile) {
  // The rows sort by their text: Anna's message stands right above the thread's first.
  const int first = RowOf("T.MSG #1 | Message 1 of 3");
  // The test needs the single message directly above the thread, so that one Dwn crosses from one
  // file to the other; another order stops it here.
  ASSERT_EQ(RowOf("A.MSG | Single message"), first - 1);
  SelectOnly(first - 1);
  seam_.OnModal(IDD_MESSAGE_DETAIL, [&](HWND dialog) {
    Click(dialog, IDC_DETAIL_NEXT_IN_THREAD);
    EXPECT_EQ(seam_.beeps.size(), 1u) << "a single message has no next";
    Click(dialog, IDC_DETAIL_NEXT_HIT);
    EXPECT_EQ(Shown(dialog), "T.MSG #1 | Message 1 of 3");
    // The step follows the file that Dwn has just loaded. Had the dialog kept A.MSG, this would
    // beep again as the first click did.
    Click(dialog, IDC_DETAIL_NEXT_IN_THREAD);
    EXPECT_EQ(Shown(dialog), "T.MSG #2 | Message 2 of 3");
    EXPECT_EQ(ControlText(dialog, IDC_DETAIL_TEXT), "fruit number 2");
    Click(dialog, IDC_DETAIL_PREV_IN_THREAD);
    EXPECT_EQ(Shown(dialog), "T.MSG #1 | Message 1 of 3");
    EXPECT_EQ(seam_.beeps.size(), 1u);
    EXPECT_EQ(Selected(), std::vector<int>{first}) << "thread steps leave the list alone";
    Click(dialog, IDC_DETAIL_OK);
  });
  Click(search_->GetHandle(), IDC_SEARCH_VIEW_FILE);
  EXPECT_EQ(seam_.modals, std::vector<int>{IDD_MESSAGE_DETAIL});
}

// Dwn onto a row whose file is gone: the dialog moves there whole (a blank view, the row
// selected), a dump then carries no header of the message before, and the list can be walked
// on from that row.
TEST_F(DetailNavigation, DwnOntoARowWhoseFileIsGoneShowsThatRowBlankAndTheWalkGoesOn) {
  const int gone = RowOf("C.MSG | Single message");
  // The walk starts one row above the missing file, so that row must not be the first.
  ASSERT_GT(gone, 0);
  // The file goes after the search has listed it, so the row stays and still parses, but there is
  // nothing left to open.
  ASSERT_TRUE(DeleteFileA(search::ParseHitRow(rows_[gone])->path.c_str()));
  const std::string dump = root_ + "DUMP.TXT";
  WriteSettingsFile("[Dump File]\r\nDumpfile=" + dump + "\r\nHeader=Yup\r\n");
  SelectOnly(gone - 1);
  seam_.OnModal(IDD_MESSAGE_DETAIL, [&](HWND dialog) {
    Click(dialog, IDC_DETAIL_NEXT_HIT);
    ASSERT_EQ(seam_.boxes.size(), 1u);
    EXPECT_EQ(seam_.boxes[0].caption, "File Error");
    // Five empty fields joined by four separators: Shown supplies two of the fields and one
    // separator.
    EXPECT_EQ(Shown(dialog) + " | " + ControlText(dialog, IDC_DETAIL_AUTHOR) + " | " +
                  ControlText(dialog, IDC_DETAIL_DATE) + " | " + ControlText(dialog, IDC_DETAIL_TEXT),
              " |  |  |  | ");
    EXPECT_EQ(WindowText(dialog), "Message Detail");
    EXPECT_EQ(Selected(), std::vector<int>{gone});
    // The dump is made while the view is blank, before Up loads another message.
    Click(dialog, IDC_DETAIL_DUMP_TO_FILE);
    Click(dialog, IDC_DETAIL_PREV_HIT);
    EXPECT_EQ(Shown(dialog), ShownFor(rows_[gone - 1]));
    EXPECT_EQ(Selected(), std::vector<int>{gone - 1});
    Click(dialog, IDC_DETAIL_OK);
  });
  Click(search_->GetHandle(), IDC_SEARCH_VIEW_FILE);
  // The one box is from the missing file; neither the dump nor the step back added another.
  EXPECT_EQ(seam_.boxes.size(), 1u);
  std::ifstream file(dump, std::ios::binary);
  // Every label is written with nothing after it. A value left over from the message on the row
  // above would show up here.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()),
            "\r\n\r\n******* Extracted from Message Thread *******\r\n"
            "Subject: \r\nTo: \r\nFrom: \r\nMessage Id: \r\nReceipt Date \r\nTEXT FOLLOWS :\r\n");
}

TEST_F(DetailNavigation, UpOntoARowThatCannotBeParsedBeepsAndKeepsTheMessage) {
  search_->ResultList->AddString("!!! a row without tabs");
  // The list sorts its rows, and "!" puts this one at the top. All earlier rows move down by one,
  // so `rows_` no longer matches the list and the test uses plain indexes.
  ASSERT_EQ(search_->ResultList->GetString(0), "!!! a row without tabs");
  SelectOnly(1);
  seam_.OnModal(IDD_MESSAGE_DETAIL, [&](HWND dialog) {
    const std::string before = Shown(dialog) + ControlText(dialog, IDC_DETAIL_TEXT);
    // Unlike a row whose file is gone, a row that cannot be parsed leaves the old message in view,
    // with one beep and one box. The selection still moves to row 0, so list and dialog then
    // differ.
    Click(dialog, IDC_DETAIL_PREV_HIT);
    EXPECT_EQ(Shown(dialog) + ControlText(dialog, IDC_DETAIL_TEXT), before);
    EXPECT_EQ(seam_.beeps, std::vector<UINT>{MB_ICONEXCLAMATION});
    ASSERT_EQ(seam_.boxes.size(), 1u);
    EXPECT_EQ(seam_.boxes[0].text, "Could not extract data from list");
    EXPECT_EQ(Selected(), std::vector<int>{0});
    Click(dialog, IDC_DETAIL_OK);
  });
  Click(search_->GetHandle(), IDC_SEARCH_VIEW_FILE);
}

}  // namespace
