// Viewing a result row: View File and the double-click open the Message Detail dialog on the
// row's hidden path and position, with their refusals; PreviousHit and NextHit walk the list.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/TApp.h"
#include "search_fixture.h"
#include "searchwin/QuarrixFileSearch.h"
#include "tools/cabinet_writer.h"
#include "winbase/resource.h"

namespace {

// Sets up one cabinet directory holding a single message and a thread of three, then opens a
// search window. The tests put rows into its result list by hand, so no search has to run.
class HitNavigation : public SearchWindowTest {
 protected:
  void SetUp() override {
    SearchWindowTest::SetUp();
    WriteCabinet({{"NEWS", "News"}});
    fixtures::Message message;
    message.recordType = 1;
    message.subject = "Lunch";
    message.authorName = "Ruth Okafor";
    message.text = "Soup at noon.";
    WriteFile("NEWS", "one.msg", fixtures::MessageFileBytes(message));
    fixtures::Message thread;
    thread.recordType = 3;
    thread.subject = "Thread";
    // Three messages with distinct texts, so that a test can tell from the text alone which
    // position of the thread was opened.
    std::vector<fixtures::ThreadMessage> messages(3);
    messages[0].text = "first of three";
    messages[1].text = "second of three";
    messages[2].text = "third of three";
    WriteFile("NEWS", "thread.thr", fixtures::ThreadFileBytes(thread, messages));
    dialog_ = &OpenSearchWindow();
  }
  std::string PathOf(const char* name) const { return CabinetDirectory() + "NEWS\\" + name; }
  void AddRows(std::initializer_list<std::string> rows) {
    // The last two tab-separated fields of a row are the path and the position. The list sorts
    // what it is given, so the indexes used in the tests follow the sorted order, not the order of
    // adding.
    for (const std::string& row : rows) dialog_->ResultList->AddString(row);
  }
  // The text the Message Detail dialog showed, for every one opened.
  void RecordDetailTexts() {
    // The text is copied before the click on OK, which closes the dialog and lets the command that
    // opened it return.
    seam_.OnModal(IDD_MESSAGE_DETAIL, [this](HWND detail) {
      detailTexts_.push_back(ControlText(detail, IDC_DETAIL_TEXT));
      Click(detail, IDC_DETAIL_OK);
    });
  }
  // Points to the window that OpenSearchWindow returned by reference; the fixture does not delete
  // it.
  QuarrixFileSearch* dialog_ = nullptr;
  std::vector<std::string> detailTexts_;
};

TEST_F(HitNavigation, ViewFileAndDoubleClickOpenTheSelectedRowsMessage) {
  AddRows({"News\tRuth\tLunch\t01/01/1996 (Snd)\t" + PathOf("one.msg") + "\t0",
           "News\tGroup\tThread\t01/01/1996 (Snd)\t" + PathOf("thread.thr") + "\t3"});
  RecordDetailTexts();
  // Sorted: the thread's row ("Group") comes first.
  dialog_->ResultList->SetSel(1, true);
  Click(dialog_->GetHandle(), IDC_SEARCH_VIEW_FILE);
  // Row 1 is deselected first, because View File refuses when two rows are selected.
  dialog_->ResultList->SetSel(1, false);
  dialog_->ResultList->SetSel(0, true);
  // Built by hand as the list box would send it: control id in the low word, notification in the
  // high word, list handle last. It selects nothing itself, so the row selected just above is the
  // one opened.
  SendMessageA(dialog_->GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_SEARCH_RESULT_LIST, LBN_DBLCLK),
               reinterpret_cast<LPARAM>(dialog_->ResultList->GetHandle()));
  ASSERT_EQ(detailTexts_.size(), 2u);
  EXPECT_NE(detailTexts_[0].find("Soup at noon."), std::string::npos) << detailTexts_[0];
  // Position 3 shows the third message, so positions in a thread count from one. The row of the
  // single message carries 0.
  EXPECT_NE(detailTexts_[1].find("third of three"), std::string::npos) << detailTexts_[1];
  EXPECT_TRUE(seam_.boxes.empty());
  EXPECT_EQ(dialog_->ResultList->GetSelIndexes(), std::vector<int>{0}) << "the row stays selected";
}

// The refusals of View File, each with no Message Detail dialog opened.
TEST_F(HitNavigation, ViewFileRefusesWhatItCannotOpen) {
  AddRows({"a\tb\tc\td\t" + PathOf("one.msg") + "\t0", "b\tb\tc\td\t" + PathOf("one.msg") + "\t0", "c no tab"});
  RecordDetailTexts();
  // Having no row selected and having a row without tabs lead to the same text, as both leave
  // nothing to extract. The last case selects a good row, so that the running search alone is the
  // cause.
  const struct {
    std::vector<int> selected;
    bool searching;
    const char* text;
    UINT icon;
  } cases[] = {
      {{0, 1}, false, "You may only have one record selected at a time when viewing", MB_ICONSTOP},
      {{}, false, "Could not extract data from list", MB_ICONSTOP},
      {{2}, false, "Could not extract data from list", MB_ICONSTOP},
      {{0}, true, "Please abort the current search before attempting to view a file", MB_ICONEXCLAMATION},
  };
  for (const auto& c : cases) {
    dialog_->ResultList->SetSelItemRange(false, 0, 2);
    for (int index : c.selected) dialog_->ResultList->SetSel(index, true);
    // The flag alone stands for a running search. It is reset right after the click, before the
    // fatal check, so a failing case does not leave it set.
    program_->App().SearchInProgress = c.searching ? 1 : 0;
    seam_.boxes.clear();
    Click(dialog_->GetHandle(), IDC_SEARCH_VIEW_FILE);
    program_->App().SearchInProgress = 0;
    ASSERT_EQ(seam_.boxes.size(), 1u) << c.text;
    EXPECT_EQ(seam_.boxes[0].text, c.text);
    EXPECT_EQ(seam_.boxes[0].caption, "Error");
    // The type also holds the button bits, so the icon is masked out before it is compared.
    EXPECT_EQ(seam_.boxes[0].type & MB_ICONMASK, c.icon) << c.text;
  }
  EXPECT_TRUE(detailTexts_.empty());
  EXPECT_TRUE(seam_.modals.empty());
}

TEST_F(HitNavigation, PreviousAndNextMoveTheOnlySelectedRow) {
  AddRows({"a\tx\tx\tx\tC:\\A\\first\t0", "b\tx\tx\tx\tC:\\B\\second\t3", "c\tx\tx\tx\tC:\\C\\third\t70000"});
  owl::TListBox& list = *dialog_->ResultList;
  list.SetSel(1, true);
  // A value that must not survive shows that the call really writes the path.
  std::string path = "stale";
  // The return value is the row's position, and 0 is a valid one; -1 stands for no hit.
  EXPECT_EQ(dialog_->PreviousHit(path), 0);
  EXPECT_EQ(path, "C:\\A\\first");
  EXPECT_EQ(list.GetSelIndexes(), std::vector<int>{0});

  // At either end of the list the path is emptied while the selection stays where it is, so the
  // walk can turn round from there.
  EXPECT_EQ(dialog_->PreviousHit(path), -1) << "top row";
  EXPECT_EQ(path, "");
  EXPECT_EQ(list.GetSelIndexes(), std::vector<int>{0});

  EXPECT_EQ(dialog_->NextHit(path), 3);
  EXPECT_EQ(path, "C:\\B\\second");
  // The position is cut to 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(dialog_->NextHit(path), 4464) << "the low 16 bits of 70000";
  EXPECT_EQ(list.GetSelIndexes(), std::vector<int>{2});
  EXPECT_EQ(dialog_->NextHit(path), -1) << "bottom row";
  EXPECT_EQ(path, "");
  EXPECT_EQ(list.GetSelIndexes(), std::vector<int>{2});
  EXPECT_TRUE(seam_.boxes.empty());
}

TEST_F(HitNavigation, ARowWithoutTabsIsReportedAfterTheSelectionMoved) {
  AddRows({"a\tx\tx\tx\tC:\\A\\first\t0", "b without tabs", "c\tonly one tab"});
  owl::TListBox& list = *dialog_->ResultList;
  list.SetSel(0, true);
  std::string path;
  // The same -1 as at the end of the list, but here a box is shown as well, which is what tells
  // the two apart.
  EXPECT_EQ(dialog_->NextHit(path), -1);
  // Because the selection has already moved to the bad row, the next call goes on to row 2 and
  // does not get stuck.
  EXPECT_EQ(list.GetSelIndexes(), std::vector<int>{1});
  ASSERT_EQ(seam_.boxes.size(), 1u);
  EXPECT_EQ(seam_.boxes[0].text, "Could not extract data from list");
  EXPECT_EQ(seam_.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));

  // One tab: an empty path and the position after it.
  EXPECT_EQ(dialog_->NextHit(path), 0);
  EXPECT_EQ(path, "");
  EXPECT_EQ(list.GetSelIndexes(), std::vector<int>{2});
}

TEST_F(HitNavigation, APathLongerThanEightyCharactersIsTakenWhole) {
  const std::string longDirectory = root_ + std::string(90, 'd');
  // The lambda is called on the spot; it allows one field to be set within the argument.
  WriteAt(longDirectory, "long.msg", [] {
    fixtures::Message message;
    message.text = "from far away";
    return fixtures::MessageFileBytes(message);
  }());
  const std::string path = longDirectory + "\\long.msg";
  // Guards the premise of the test, since the length also depends on the root directory.
  ASSERT_GT(path.size(), 80u);
  AddRows({"a\tx\tx\tx\t" + path + "\t0"});
  dialog_->ResultList->SetSel(0, true);
  RecordDetailTexts();
  Click(dialog_->GetHandle(), IDC_SEARCH_VIEW_FILE);
  ASSERT_EQ(detailTexts_.size(), 1u);
  EXPECT_NE(detailTexts_[0].find("from far away"), std::string::npos) << detailTexts_[0];
}

}  // namespace
