// The dialog and window stand-ins on the program's own templates: response tables, modal runs
// through the seam (nested too), modeless windows, control objects, a child dialog as the client
// of an MDI child, and Close All with its close query.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/JMDIClient.h"
#include "platform/owl/application.h"
#include "platform/owl/check_box.h"
#include "platform/owl/combo_box.h"
#include "platform/owl/dialog.h"
#include "platform/owl/edit.h"
#include "platform/owl/list_box.h"
#include "platform/owl/mdi_child.h"
#include "platform/owl/radio_button.h"
#include "winbase/resource.h"
#include "window_test_support.h"

namespace {

// Records which handler ran; a base and a derived class both bind the And button.
class BaseHelper : public owl::TDialog {
 public:
  // The log is kept by reference, so the caller's vector must outlive the dialog. Nested helpers
  // write to the same one, which makes the order across dialogs visible.
  BaseHelper(owl::TWindow* parent, std::vector<std::string>& log) : owl::TDialog(parent, IDD_QUERY_HELPER), log_(log) {}

 protected:
  // The class's own table is tried first and the base class only when it finds no entry. The table
  // is static and shared by all objects; the object to call comes in through *this.
  bool Find(owl::TEvent& event) override {
    static const owl::TResponseTable table{
        owl::Command(IDC_QUERY_AND, &BaseHelper::CmBaseAnd),
        owl::Command(IDC_QUERY_OR, &BaseHelper::CmBaseOr),
    };
    return table.Dispatch(*this, event) || owl::TDialog::Find(event);
  }
  void CmBaseAnd() { log_.push_back("base and"); }
  void CmBaseOr() { log_.push_back("base or"); }
  std::vector<std::string>& log_;
};

class DerivedHelper : public BaseHelper {
 public:
  // The control objects are made with this dialog as parent, before any window exists, and are not
  // deleted here. Their windows come and go with the dialog's.
  DerivedHelper(owl::TWindow* parent, std::vector<std::string>& log, bool nest) : BaseHelper(parent, log), nest_(nest) {
    field = new owl::TComboBox(this, IDC_QUERY_FIELD);
    contains = new owl::TRadioButton(this, IDC_QUERY_CONTAINS);
    pattern = new owl::TEdit(this, IDC_QUERY_PATTERN, 149);
    caseSensitive = new owl::TCheckBox(this, IDC_QUERY_CASE_SENSITIVE);
  }

  owl::TComboBox* field;
  owl::TRadioButton* contains;
  owl::TEdit* pattern;
  owl::TCheckBox* caseSensitive;
  // Counts windows set up, not objects: a modeless dialog created twice reaches 2.
  int setups = 0;

 protected:
  bool Find(owl::TEvent& event) override {
    // The And entry hides the one in BaseHelper. Or has no entry here, so its click falls through
    // to the base table. Not is bound as a BN_CLICKED notification, the other way a button click
    // can be handled.
    static const owl::TResponseTable table{
        owl::Command(IDC_QUERY_AND, &DerivedHelper::CmAnd),
        owl::Notify(IDC_QUERY_PATTERN, EN_CHANGE, &DerivedHelper::EnPatternChanged),
        owl::Notify(IDC_QUERY_NOT, BN_CLICKED, &DerivedHelper::CmNotNotification),
        owl::Message(WM_USER + 2, &DerivedHelper::EvStop),
    };
    return table.Dispatch(*this, event) || BaseHelper::Find(event);
  }
  // The controls are filled here and not in the constructor, because they have no windows until
  // the dialog is created. This runs again for each new window.
  void SetupWindow() override {
    BaseHelper::SetupWindow();
    ++setups;
    field->AddString("Message Text");
    field->AddString("Subject");
    // Index 1 is "Subject" both in order of adding and in sorted order.
    field->SetSelIndex(1);
    contains->Check();
  }

 private:
  void CmAnd() {
    log_.push_back("derived and");
    // The nested helper is built with nest false, so its own And click would only log and the
    // nesting stops at one level.
    if (!nest_) return;
    DerivedHelper nested(this, log_, false);
    // Execute returns only when the nested dialog has ended, so this entry follows all that the
    // nested run logged.
    log_.push_back("nested ended " + std::to_string(nested.Execute()));
  }
  void EnPatternChanged() { log_.push_back("pattern changed"); }
  void CmNotNotification() { log_.push_back("not clicked"); }
  // Tests post or send WM_USER + 2 to see from the log when a message is delivered.
  LRESULT EvStop(WPARAM, LPARAM) {
    log_.push_back("stop request");
    return 0;
  }
  bool nest_;
};

class OwlDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { app.EnableBWCC(); }
  owl::TApplication app;
  SeamRecorder seam;
  // The dialogs are locals of the tests and refer to this vector, which outlives them as a member
  // of the fixture.
  std::vector<std::string> log;
};

TEST_F(OwlDialogTest, DerivedTableFirstThenBaseAndClicksWithoutNotifyEntryAreCommands) {
  DerivedHelper dialog(nullptr, log, false);
  std::string fieldText;
  bool containsChecked = false;
  seam.OnModal(IDD_QUERY_HELPER, [&](HWND handle) {
    Click(handle, IDC_QUERY_AND);
    Click(handle, IDC_QUERY_OR);
    // BN_CLICKED is 0, so a plain click looks the same as a command in WM_COMMAND. With a Notify
    // entry the click goes there, and without one it is taken as a command.
    Click(handle, IDC_QUERY_NOT);
    // Setting the text makes the edit control send EN_CHANGE, so "pattern changed" is logged
    // without any typing.
    SetDlgItemTextA(handle, IDC_QUERY_PATTERN, "needle");
    SendMessageA(handle, WM_USER + 2, 0, 0);
    // Read inside the run and copied out, because the control windows are gone once Execute
    // returns.
    fieldText = dialog.field->GetString(dialog.field->GetSelIndex());
    containsChecked = dialog.contains->IsChecked();
    Click(handle, IDOK);
  });
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(log,
            (std::vector<std::string>{"derived and", "base or", "not clicked", "pattern changed", "stop request"}));
  EXPECT_EQ(fieldText, "Subject");
  EXPECT_TRUE(containsChecked);
  EXPECT_EQ(dialog.setups, 1);
  EXPECT_EQ(seam.modals, std::vector<int>{IDD_QUERY_HELPER});
  EXPECT_FALSE(dialog.IsWindow()) << "the modal run destroyed the window";
}

TEST_F(OwlDialogTest, CancelEscapeAndTheSystemMenuCloseEndTheRunAsCancelled) {
  // The lambdas capture nothing, so they can be plain function pointers. On Windows, Escape
  // arrives as the same IDCANCEL command that the first row's button sends.
  const struct {
    const char* how;
    void (*close)(HWND);
  } ways[] = {
      {"Cancel button", [](HWND d) { Click(d, IDCANCEL); }},
      {"system menu Close", [](HWND d) { SendMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"WM_CLOSE", [](HWND d) { SendMessageA(d, WM_CLOSE, 0, 0); }},
  };
  for (const auto& way : ways) {
    DerivedHelper dialog(nullptr, log, false);
    seam.OnModal(IDD_QUERY_HELPER, way.close);
    EXPECT_EQ(dialog.Execute(), IDCANCEL) << way.how;
  }
}

TEST_F(OwlDialogTest, ANestedModalRunIsReportedFromInsideTheOuterOne) {
  DerivedHelper outer(nullptr, log, true);
  int runs = 0;
  std::string nestedPattern;
  // Both dialogs use the same template id, so one callback serves both runs and the counter tells
  // them apart. It must go up before the And click, because that click enters the callback again
  // before the first call is finished.
  seam.OnModal(IDD_QUERY_HELPER, [&](HWND handle) {
    if (++runs == 1) {
      Click(handle, IDC_QUERY_AND);  // runs the nested helper, which reports here as run 2
      log.push_back("back in outer");
      Click(handle, IDOK);
    } else {
      SetDlgItemTextA(handle, IDC_QUERY_PATTERN, "inner");
      nestedPattern = ControlText(handle, IDC_QUERY_PATTERN);
      // For an owned popup GetParent gives the owner, here the outer helper.
      EXPECT_FALSE(IsWindowEnabled(GetParent(handle))) << "the outer helper is disabled as the owner";
      Click(handle, IDCANCEL);
    }
  });
  EXPECT_EQ(outer.Execute(), IDOK);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(nestedPattern, "inner");
  // "nested ended 2" shows IDCANCEL, whose value is 2. It stands before "back in outer" because
  // the And click returns only after the whole nested run.
  EXPECT_EQ(log, (std::vector<std::string>{"derived and", "pattern changed", "nested ended 2", "back in outer"}));
}

TEST_F(OwlDialogTest, EditTextLimitCountsTheTerminator) {
  DerivedHelper dialog(nullptr, log, false);
  LRESULT limit = 0;
  seam.OnModal(IDD_QUERY_HELPER, [&](HWND handle) {
    // The edit control's limit leaves out the terminator: the 149 given to TEdit allows 148
    // characters.
    limit = SendDlgItemMessageA(handle, IDC_QUERY_PATTERN, EM_GETLIMITTEXT, 0, 0);
    Click(handle, IDCANCEL);
  });
  dialog.Execute();
  EXPECT_EQ(limit, 148);
}

// A modeless dialog: its window comes and goes, the object stays.
TEST_F(OwlDialogTest, ModelessWindowIsCreatedAndDestroyedAgainAndAgain) {
  DerivedHelper dialog(nullptr, log, false);
  // The second round shows that Destroy leaves the object fit for another Create, with SetupWindow
  // run once per window.
  for (int round = 1; round <= 2; ++round) {
    ASSERT_TRUE(dialog.Create());
    dialog.Show(SW_SHOW);
    EXPECT_EQ(dialog.setups, round);
    EXPECT_FALSE(dialog.IsModal());
    // Posted, not sent: it stays in the queue until the pump on the next line delivers it.
    PostMessageA(dialog.GetHandle(), WM_USER + 2, 0, 0);
    app.PumpWaitingMessages();
    dialog.Destroy(IDCANCEL);
    EXPECT_FALSE(dialog.IsWindow());
    EXPECT_EQ(dialog.field->GetHandle(), nullptr) << "control objects let go of their windows";
  }
  EXPECT_EQ(log, (std::vector<std::string>{"stop request", "stop request"}));
  EXPECT_TRUE(seam.modals.empty()) << "only modal runs are reported";
}

TEST_F(OwlDialogTest, PumpingInsideAHandlerDeliversPostedMessagesAndLeavesQuitForTheLoop) {
  DerivedHelper dialog(nullptr, log, false);
  ASSERT_TRUE(dialog.Create());
  PostMessageA(dialog.GetHandle(), WM_USER + 2, 0, 0);
  // Windows hands out WM_QUIT only when no other posted message is left, so the pump meets it
  // after the stop request. It must not swallow it, or the outer message loop would never end.
  PostQuitMessage(3);
  app.PumpWaitingMessages();
  EXPECT_EQ(log, std::vector<std::string>{"stop request"});
  MSG quit;
  // PM_REMOVE takes the quit message out of the thread's queue, so it cannot end a loop in a later
  // test.
  ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 3u);
  dialog.Destroy();
}

TEST_F(OwlDialogTest, CentringUsesHalfWidthsOfParentAndOwnSizeAndKeepsTheSize) {
  DerivedHelper dialog(nullptr, log, false);
  ASSERT_TRUE(dialog.Create());
  const RECT before = dialog.GetWindowRect();
  const int width = before.right - before.left, height = before.bottom - before.top;
  // The odd sizes and negative edges fix the rounding. For -301..100 the width is 401 and its half
  // 200, so the middle is -101; (left + right) / 2 would be -201 / 2, which C++ rounds to -100.
  // The last parent is one pixel wide, so its half is 0.
  const RECT parents[] = {{0, 0, 1024, 768}, {-301, -51, 100, 50}, {500, 400, 501, 401}};
  for (const RECT& parent : parents) {
    dialog.CentreOver(parent);
    const RECT now = dialog.GetWindowRect();
    EXPECT_EQ(now.left, parent.left + (parent.right - parent.left) / 2 - width / 2) << parent.left;
    EXPECT_EQ(now.top, parent.top + (parent.bottom - parent.top) / 2 - height / 2) << parent.top;
    EXPECT_EQ(now.right - now.left, width);
    EXPECT_EQ(now.bottom - now.top, height);
  }
  dialog.Destroy();
}

TEST_F(OwlDialogTest, MovingInsideAnAreaMovesJustEnoughAndKeepsTheSize) {
  DerivedHelper dialog(nullptr, log, false);
  ASSERT_TRUE(dialog.Create());
  const RECT start = dialog.GetWindowRect();
  const int width = start.right - start.left, height = start.bottom - start.top;
  // In the row with the larger dialog, take a width of 200: fitting the right edge at 150 would
  // put the left at -50, outside the area, so the left edge wins and the dialog lands at 50. The
  // same holds for the top.
  const struct {
    POINT from;
    RECT area;
    POINT to;
  } cases[] = {
      {{100, 100}, {0, 0, 1024, 768}, {100, 100}},                        // inside: stays
      {{900, 700}, {0, 0, 1024, 768}, {1024 - width, 768 - height}},      // past right and bottom
      {{-40, -30}, {0, 0, 1024, 768}, {0, 0}},                            // past left and top
      {{200, 900}, {0, 0, 1024, 768}, {200, 768 - height}},               // one edge only
      {{300, 300}, {50, 60, 50 + width / 2, 60 + height / 2}, {50, 60}},  // larger: left and top win
      {{-500, -500}, {-1024, -768, 0, 0}, {-500, -500}},                  // a monitor left of the first
  };
  for (const auto& c : cases) {
    // The zero width and height are ignored because of SWP_NOSIZE. Each row sets its own starting
    // place and so does not depend on the row before.
    SetWindowPos(dialog.GetHandle(), nullptr, c.from.x, c.from.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog.MoveInside(c.area);
    const RECT now = dialog.GetWindowRect();
    EXPECT_EQ(now.left, c.to.x) << c.from.x << "," << c.from.y;
    EXPECT_EQ(now.top, c.to.y) << c.from.x << "," << c.from.y;
    EXPECT_EQ(now.right - now.left, width);
    EXPECT_EQ(now.bottom - now.top, height);
  }
  dialog.Destroy();
}

// A search-window-like child: a WS_CHILD template as the client of a fixed MDI child.
class RefusingDialog : public owl::TDialog {
 public:
  // The counter is shared by all children of a test, so it gives the total of close queries. The
  // dialog starts without a parent, as the MDI child it is given to does not exist yet.
  RefusingDialog(bool refuse, int& asked) : owl::TDialog(nullptr, IDD_SEARCH), refuse_(refuse), asked_(asked) {
    list = new owl::TListBox(this, IDC_SEARCH_FOLDER_LIST);
  }
  // Counts the query before answering it, so a refusal is counted as well.
  bool CanClose() override {
    ++asked_;
    return !refuse_ && owl::TDialog::CanClose();
  }
  owl::TListBox* list;

 private:
  bool refuse_;
  int& asked_;
};

class OwlMdiTest : public ::testing::Test {
 protected:
  // Callers reach the dialog through the returned child's GetClientWindow(), as its own pointer is
  // not handed out.
  owl::TMDIChild* Open(bool refuse) {
    auto* dialog = new RefusingDialog(refuse, asked);
    auto* child = new owl::TMDIChild(program.Client(), "Search", dialog, true);
    EXPECT_TRUE(child->Create());
    program.Pump();
    return child;
  }
  SeamRecorder seam;
  RunningFrame program;
  int asked = 0;
};

TEST_F(OwlMdiTest, ChildTakesTheSizeOfItsDialogAndGoesWhenTheDialogEnds) {
  owl::TMDIChild* child = Open(false);
  auto* dialog = static_cast<RefusingDialog*>(child->GetClientWindow());
  ASSERT_TRUE(dialog->IsWindow());
  // A client rectangle starts at 0,0, so right and bottom are its width and height and can be
  // compared with the dialog's full window size.
  const RECT area = child->GetClientRect();
  const RECT own = dialog->GetWindowRect();
  EXPECT_EQ(area.right, own.right - own.left);
  EXPECT_EQ(area.bottom, own.bottom - own.top);
  // AddString returns the index of the new entry. "a" is sorted in before "b", so it gets 0 as
  // well and "b" moves to 1.
  EXPECT_EQ(dialog->list->AddString("b\tone"), 0);
  EXPECT_EQ(dialog->list->AddString("a\ttwo"), 0) << "the template's sorted list box";
  EXPECT_EQ(dialog->list->GetString(1), "b\tone");

  Click(dialog->GetHandle(), IDCANCEL);
  program.Pump();
  EXPECT_TRUE(program.Client().GetMDIChildren().empty());
  EXPECT_EQ(asked, 0) << "no close query when the dialog ends itself";
}

TEST_F(OwlMdiTest, CloseAllAsksUntilTheFirstRefusalAndThenClosesNothing) {
  Open(false);
  Open(true);
  Open(false);
  SendMessageA(program.FrameHandle(), WM_COMMAND, IDM_WINDOW_CLOSE_ALL, 0);
  // The first child agrees, the second refuses and the third is not asked. All three stay, even
  // the one that agreed, so the asking must be finished before the first child is closed.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(program.Client().GetMDIChildren().size(), 3u);

  asked = 0;
  // Index 1 is the second child opened: the list keeps the order of opening.
  owl::TMDIChild* refusing = program.Client().GetMDIChildren()[1];
  SendMessageA(refusing->GetHandle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(program.Client().GetMDIChildren().size(), 3u) << "the close box is refused too";

  SendMessageA(program.FrameHandle(), WM_COMMAND, IDM_EXIT, 0);
  EXPECT_TRUE(IsWindow(program.FrameHandle())) << "Exit asks the children as well";
}

TEST_F(OwlMdiTest, CloseAllClosesEveryChildWhenNoneRefuses) {
  Open(false);
  Open(false);
  SendMessageA(program.FrameHandle(), WM_COMMAND, IDM_WINDOW_CLOSE_ALL, 0);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(program.Client().GetMDIChildren().empty());
}

TEST_F(OwlMdiTest, CascadeAndArrangeIconsReachTheClient) {
  owl::TMDIChild* first = Open(false);
  owl::TMDIChild* second = Open(false);
  ShowWindow(first->GetHandle(), SW_MINIMIZE);
  ShowWindow(second->GetHandle(), SW_MINIMIZE);
  // Moves the first icon near the top, so finding it in the lower half afterwards shows that the
  // command did the arranging.
  SetWindowPos(first->GetHandle(), nullptr, 300, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SendMessageA(program.FrameHandle(), WM_COMMAND, IDM_WINDOW_ARRANGE_ICONS, 0);
  RECT icon = first->GetWindowRect();
  RECT client = program.Client().GetWindowRect();
  EXPECT_GT(icon.top, (client.top + client.bottom) / 2) << "icons go to the bottom of the client";

  ShowWindow(first->GetHandle(), SW_RESTORE);
  ShowWindow(second->GetHandle(), SW_RESTORE);
  // Both windows start at the same place, so different left edges can only come from the cascade.
  SetWindowPos(first->GetHandle(), nullptr, 200, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetWindowPos(second->GetHandle(), nullptr, 200, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SendMessageA(program.FrameHandle(), WM_COMMAND, IDM_WINDOW_CASCADE, 0);
  EXPECT_NE(first->GetWindowRect().left, second->GetWindowRect().left);
}

}  // namespace
