// The main frame as the program starts it: show command, splash, menu, control bar, hints, the
// installation check and the about box.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/JMDIClient.h"
#include "app/TApp.h"
#include "app/TDlg.h"
#include "app/TWndw.h"
#include "platform/dosfs/owned.h"
#include "platform/owl/control_bar.h"
#include "platform/owl/mdi_child.h"
#include "platform/owl/status_bar.h"
#include "quarrix_version.h"
#include "winbase/resource.h"
#include "window_test_support.h"

namespace {

// Two outcomes come from the six show commands: SW_SHOWMINIMIZED leaves an icon, while the other
// five, SW_MINIMIZE and SW_SHOWMINNOACTIVE among them, end with a maximized frame.
TEST(FrameTest, OnlyThePlainMinimizeCommandKeepsTheFrameAnIcon) {
  const struct {
    int showCommand;
    bool minimized;
  } cases[] = {
      {SW_SHOWNORMAL, false},      {SW_SHOWDEFAULT, false}, {SW_SHOWMINIMIZED, true},
      {SW_SHOWMINNOACTIVE, false}, {SW_MINIMIZE, false},    {SW_SHOWNA, false},
  };
  for (const auto& c : cases) {
    // The recorder has to exist before the program, because boxes raised while the frame starts
    // are recorded in it. Being declared first, it is also destroyed last.
    SeamRecorder seam;
    RunningFrame program(c.showCommand);
    ASSERT_TRUE(program.Started()) << c.showCommand;
    EXPECT_EQ(IsIconic(program.FrameHandle()) != FALSE, c.minimized) << c.showCommand;
    EXPECT_EQ(IsZoomed(program.FrameHandle()) != FALSE, !c.minimized) << c.showCommand;
    // The stored command is rewritten as well: a start with SW_SHOWNORMAL (1) leaves
    // SW_SHOWMAXIMIZED (3) in the application object.
    EXPECT_EQ(program.App().nCmdShow, c.minimized ? SW_SHOWMINIMIZED : SW_SHOWMAXIMIZED);
  }
}

TEST(FrameTest, StartsWithCaptionIconAndNoFlagsSet) {
  SeamRecorder seam;
  RunningFrame program;
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(WindowText(program.FrameHandle()), "Quarrix File Search Utility");
  // Default handling of WM_GETICON answers zero for a window that merely uses its class icon, so a
  // non-zero answer means an icon was set on the frame itself.
  EXPECT_NE(SendMessageA(program.FrameHandle(), WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_EQ(program.App().SearchInProgress, 0);
  EXPECT_EQ(program.Client().SearchCount, 0);
  EXPECT_TRUE(seam.boxes.empty());
  EXPECT_TRUE(seam.beeps.empty());
}

// The shown frame does not cover the splash that it owns, from the first moment on, and the
// splash is not topmost: other programs may stand above it. The order is read after every turn
// of the message loop until the splash has closed itself, so a slow machine only means fewer
// turns, never a splash gone before it was looked at.
TEST(FrameTest, TheSplashStandsAboveTheShownFrameWithoutBeingTopmost) {
  SeamRecorder seam;
  RunningFrame program;
  ASSERT_TRUE(program.Started());
  // The handle is copied while the window lives, since the loop below goes on asking IsWindow
  // about it until the splash is gone.
  HWND splash = program.Frame().SplashDialog->GetHandle();
  ASSERT_TRUE(IsWindowVisible(program.FrameHandle()));
  ASSERT_TRUE(IsWindow(splash));
  int turns = 0;
  int turnsBelow = 0;
  int turnsTopmost = 0;
  // The predicate doubles as the probe: it ends the loop once the splash is gone, and until then
  // takes one reading per turn. Counting instead of expecting inside the loop gives one failure
  // per property, with the number of turns it was taken from.
  EXPECT_TRUE(program.PumpUntil([&] {
    if (!IsWindow(splash)) return true;
    ++turns;
    turnsBelow += IsAbove(splash, program.FrameHandle()) ? 0 : 1;
    turnsTopmost += (GetWindowLongPtrA(splash, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0;
    return false;
  })) << "the splash closes itself";
  EXPECT_EQ(turnsBelow, 0) << "of " << turns << " turns";
  EXPECT_EQ(turnsTopmost, 0) << "of " << turns << " turns";
}

TEST(FrameTest, SplashOpensCentredOnTheScreenAndClosesItself) {
  SeamRecorder seam;
  RunningFrame program;
  ASSERT_TRUE(program.Started());
  TDlg& splash = *program.Frame().SplashDialog;
  ASSERT_TRUE(splash.IsWindow());
  EXPECT_TRUE(IsWindowVisible(splash.GetHandle()));
  // The desktop window starts at 0, 0, so right and bottom can be used below as the width and
  // height of the screen.
  RECT screen;
  GetWindowRect(GetDesktopWindow(), &screen);
  const RECT own = splash.GetWindowRect();
  // The two halves are rounded down separately. On a screen 1920 wide, a splash 301 wide goes to
  // 960 - 150 = 810, whereas (1920 - 301) / 2 would give 809.
  EXPECT_EQ(own.left, screen.right / 2 - (own.right - own.left) / 2);
  EXPECT_EQ(own.top, screen.bottom / 2 - (own.bottom - own.top) / 2);
  EXPECT_TRUE(program.PumpUntil([&] { return !splash.IsWindow(); }, 3000));
  // A non-null SplashDialog therefore does not mean that the splash is open; IsWindow on the
  // object tells that.
  EXPECT_EQ(program.Frame().SplashDialog, &splash) << "the frame keeps the object";
  EXPECT_TRUE(IsWindow(program.FrameHandle()));
}

TEST(FrameTest, MenuHoldsThePopupsAndCommandsInOrder) {
  SeamRecorder seam;
  RunningFrame program;
  HMENU menu = GetMenu(program.FrameHandle());
  ASSERT_NE(menu, nullptr);
  const struct {
    const char* popup;
    std::vector<std::pair<std::string, UINT>> items;  // text, id; separators as {"", 0}
  } expected[] = {
      {"&File", {{"E&xit", IDM_EXIT}}},
      {"&Search", {{"&Cabinet Search", IDM_CABINET_SEARCH}}},
      {"&Preferences", {{"&General", IDM_PREFERENCES_GENERAL}}},
      {"&Window",
       {{"&Cascade", IDM_WINDOW_CASCADE},
        {"Arrange &Icons", IDM_WINDOW_ARRANGE_ICONS},
        {"", 0},
        {"Close &All", IDM_WINDOW_CLOSE_ALL}}},
      {"&About", {{"About QUARRIX", IDM_ABOUT}}},
  };
  // Fatal on a mismatch, because the loop below indexes the five rows of the table by menu
  // position.
  ASSERT_EQ(GetMenuItemCount(menu), 5);
  for (int p = 0; p < 5; ++p) {
    char text[64] = "";
    GetMenuStringA(menu, p, text, sizeof(text), MF_BYPOSITION);
    EXPECT_STREQ(text, expected[p].popup);
    HMENU popup = GetSubMenu(menu, p);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(expected[p].items.size())) << expected[p].popup;
    for (size_t i = 0; i < expected[p].items.size(); ++i) {
      // Read by position, since a separator has no id of its own to look it up by. The table's
      // {"", 0} expects empty text here and id 0 from the next call.
      GetMenuStringA(popup, static_cast<UINT>(i), text, sizeof(text), MF_BYPOSITION);
      EXPECT_EQ(text, expected[p].items[i].first);
      EXPECT_EQ(GetMenuItemID(popup, static_cast<int>(i)), expected[p].items[i].second) << text;
    }
  }
}

// A plain MDI child, standing in for a search window.
owl::TMDIChild* OpenChild(RunningFrame& program) {
  auto* child = new owl::TMDIChild(program.Client(), "Child");
  child->Create();
  // Callers read button and menu states right after this returns, so the messages that follow the
  // creation are worked off here.
  program.Pump();
  return child;
}

// Opens (as far as the frame can tell) the popup holding `id` and reads the item's state.
bool MenuItemEnabled(HWND frame, UINT id) {
  HMENU menu = GetMenu(frame);
  for (int p = 0; p < GetMenuItemCount(menu); ++p) {
    HMENU popup = GetSubMenu(menu, p);
    // GetMenuState answers -1 when the popup has no item with this id, which moves the search on
    // to the next popup.
    if (GetMenuState(popup, id, MF_BYCOMMAND) == static_cast<UINT>(-1)) continue;
    // This is the message Windows sends just before a popup opens, and the frame brings the grayed
    // state of the items up to date on it. The low word of the last argument is the popup's
    // position; the high word stays zero, which says it is not the system menu.
    SendMessageA(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), p);
    // The state is read a second time because the message above may have changed it; the first
    // reading only located the item.
    return !(GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED);
  }
  // The failure is recorded because a bare false would let a caller that expects a disabled item
  // pass with an id that is in no popup.
  ADD_FAILURE() << "no menu item " << id;
  return false;
}

TEST(FrameTest, ControlBarHoldsTheButtonsInOrderWithTheirBitmaps) {
  SeamRecorder seam;
  RunningFrame program;
  owl::TControlBar* bar = program.Frame().GetControlBar();
  ASSERT_NE(bar, nullptr);
  const struct {
    int bitmap;    // 0: a separator
    UINT command;  // the separator's size when bitmap is 0
  } expected[] = {
      {6, IDM_EXIT},           {0, 10}, {1, IDM_CABINET_SEARCH},        {0, 10}, {7, IDM_PREFERENCES_GENERAL}, {0, 20},
      {8, IDM_WINDOW_CASCADE}, {0, 10}, {10, IDM_WINDOW_ARRANGE_ICONS}, {0, 10}, {9, IDM_WINDOW_CLOSE_ALL}};
  const auto& gadgets = bar->GetGadgets();
  // Fatal on a mismatch, so that the same index is valid in both the gadget list and the table.
  ASSERT_EQ(gadgets.size(), std::size(expected));
  for (size_t i = 0; i < gadgets.size(); ++i) {
    // The cast gives null for a gadget that is not a button, which is how the separators are told
    // apart.
    auto* button = dynamic_cast<owl::TButtonGadget*>(gadgets[i].get());
    if (expected[i].bitmap == 0) {
      EXPECT_EQ(button, nullptr) << i;
      const RECT bounds = gadgets[i]->GetBounds();
      // A separator's size counts border widths, not pixels. With a border of one pixel, size 10
      // is 10 pixels wide; with a border of two it is 20.
      EXPECT_EQ(bounds.right - bounds.left, static_cast<int>(expected[i].command) * GetSystemMetrics(SM_CXBORDER)) << i;
      continue;
    }
    ASSERT_NE(button, nullptr) << i;
    EXPECT_EQ(button->GetBitmapResId(), expected[i].bitmap) << i;
    EXPECT_EQ(button->GetCommandId(), expected[i].command) << i;
    EXPECT_EQ(button->GetState(), owl::TButtonGadget::Up);
    const RECT bounds = button->GetBounds();
    EXPECT_GE(bounds.right - bounds.left, 32) << "a 32 x 32 bitmap fits";
  }
}

// The state is checked in three phases: no child, one child, and none again. Button and menu item
// are asked separately, because the button is read as it stands while the menu item is refreshed
// by the message that MenuItemEnabled sends.
TEST(FrameTest, WindowCommandsAreEnabledOnlyWhileAChildExists) {
  SeamRecorder seam;
  RunningFrame program;
  owl::TControlBar& bar = *program.Frame().GetControlBar();
  const UINT windowCommands[] = {IDM_WINDOW_CASCADE, IDM_WINDOW_ARRANGE_ICONS, IDM_WINDOW_CLOSE_ALL};
  const UINT alwaysOn[] = {IDM_EXIT, IDM_CABINET_SEARCH, IDM_PREFERENCES_GENERAL};
  for (UINT id : alwaysOn) {
    EXPECT_TRUE(bar.GadgetWithCommand(id)->IsEnabled()) << id;
    EXPECT_TRUE(MenuItemEnabled(program.FrameHandle(), id)) << id;
  }
  for (UINT id : windowCommands) {
    EXPECT_FALSE(bar.GadgetWithCommand(id)->IsEnabled()) << id;
    EXPECT_FALSE(MenuItemEnabled(program.FrameHandle(), id)) << id;
  }

  owl::TMDIChild* child = OpenChild(program);
  for (UINT id : windowCommands) {
    EXPECT_TRUE(bar.GadgetWithCommand(id)->IsEnabled()) << id;
    EXPECT_TRUE(MenuItemEnabled(program.FrameHandle(), id)) << id;
  }

  // The pointer is not used after this call, as the child may be gone once its window has closed.
  // The pump lets the command states follow before they are read.
  child->CloseWindow();
  program.Pump();
  for (UINT id : windowCommands) {
    EXPECT_FALSE(bar.GadgetWithCommand(id)->IsEnabled()) << id;
    EXPECT_FALSE(MenuItemEnabled(program.FrameHandle(), id)) << id;
  }
}

TEST(FrameTest, TheWindowMenuListsTheChildren) {
  SeamRecorder seam;
  RunningFrame program;
  OpenChild(program);
  // Position 3 is the Window popup, counted from zero in the order that the menu test fixes.
  HMENU window = GetSubMenu(GetMenu(program.FrameHandle()), 3);
  const int count = GetMenuItemCount(window);
  char text[64] = "";
  // Windows appends the MDI children at the end of this popup, after the fixed commands, so the
  // newest entry is the last one. It puts a number in front of the title, as in "&1 Child", which
  // is why the text is searched and not compared whole.
  GetMenuStringA(window, count - 1, text, sizeof(text), MF_BYPOSITION);
  EXPECT_NE(std::string(text).find("Child"), std::string::npos) << text;
}

TEST(FrameTest, ButtonSendsItsCommandLikeTheMenu) {
  SeamRecorder seam;
  RunningFrame program;
  // Two children, so that a command closing just the active one would not pass.
  OpenChild(program);
  OpenChild(program);
  ASSERT_EQ(program.Client().GetMDIChildren().size(), 2u);
  owl::TControlBar& bar = *program.Frame().GetControlBar();
  const RECT closeAll = bar.GadgetWithCommand(IDM_WINDOW_CLOSE_ALL)->GetBounds();
  // The middle of the button, in the client coordinates of the bar, which is what the mouse
  // messages carry.
  const LPARAM inside = MAKELPARAM((closeAll.left + closeAll.right) / 2, (closeAll.top + closeAll.bottom) / 2);
  // Sent, not posted, so the bar has handled the press by the time the next line reads the
  // button's state. The command itself is judged after the release and a pump.
  SendMessageA(bar.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, inside);
  EXPECT_EQ(bar.GadgetWithCommand(IDM_WINDOW_CLOSE_ALL)->GetState(), owl::TButtonGadget::Down);
  SendMessageA(bar.GetHandle(), WM_LBUTTONUP, 0, inside);
  program.Pump();
  EXPECT_TRUE(program.Client().GetMDIChildren().empty());
  EXPECT_EQ(bar.GadgetWithCommand(IDM_WINDOW_CLOSE_ALL)->GetState(), owl::TButtonGadget::Up);
}

TEST(FrameTest, HintsReachTheStatusBarFromButtonsAndMenuItems) {
  SeamRecorder seam;
  RunningFrame program;
  owl::TControlBar& bar = *program.Frame().GetControlBar();
  owl::TStatusBar& status = *program.Frame().GetStatusBar();
  EXPECT_EQ(status.GetText(), "Status");
  EXPECT_EQ(bar.GetHintMode(), owl::TControlBar::EnterHints);

  const RECT search = bar.GadgetWithCommand(IDM_CABINET_SEARCH)->GetBounds();
  // The point lies 3 pixels inside the button's corner, and the zero key state says that no mouse
  // button is held.
  SendMessageA(bar.GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(search.left + 3, search.top + 3));
  EXPECT_EQ(status.GetText(), "Setup a new search through the file cabinet") << "no press needed";
  // A disabled button has its hint too.
  const RECT cascade = bar.GadgetWithCommand(IDM_WINDOW_CASCADE)->GetBounds();
  SendMessageA(bar.GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(cascade.left + 3, cascade.top + 3));
  EXPECT_EQ(status.GetText(), "Cascade the search dialogs");
  // Between the buttons, and after leaving the bar, the message area gets its text back.
  SendMessageA(bar.GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(search.right + 2, search.top + 3));
  // Two pixels past the search button lies the separator of size 10 that follows it, which has no
  // command and so no hint.
  EXPECT_EQ(status.GetText(), "Status");
  // The pointer goes back onto the button first, so that a hint is showing when the leave message
  // arrives. Without this move the text would already be "Status" and the last check would prove
  // nothing.
  SendMessageA(bar.GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(search.left + 3, search.top + 3));
  SendMessageA(bar.GetHandle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(status.GetText(), "Status");

  // IDM_ABOUT stands for a command without a hint: selecting it empties the message area and does
  // not bring back "Status".
  const struct {
    UINT id;
    const char* hint;
  } menuItems[] = {
      {IDM_EXIT, "Exit the program"},
      {IDM_PREFERENCES_GENERAL, "Set up the directorys and file names needed for the application"},
      {IDM_WINDOW_ARRANGE_ICONS, "Arrange the icons neatly"},
      {IDM_WINDOW_CLOSE_ALL, "Close ALL the search dialogs"},
      {IDM_ABOUT, ""},
  };
  HMENU menu = GetMenu(program.FrameHandle());
  for (const auto& item : menuItems) {
    // WM_MENUSELECT carries the item's id in the low word, the flags in the high word and the
    // menu's handle in the last argument. Sending it by hand needs no open menu.
    SendMessageA(program.FrameHandle(), WM_MENUSELECT, MAKEWPARAM(item.id, MF_HILITE), reinterpret_cast<LPARAM>(menu));
    EXPECT_EQ(status.GetText(), item.hint) << item.id;
  }
  // Flags of 0xFFFF together with a null menu are how Windows reports that the menu has closed,
  // and this brings the default text back.
  SendMessageA(program.FrameHandle(), WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ(status.GetText(), "Status");
}

TEST(FrameTest, StatusBarShowsTheModeIndicatorsWhileTheModeIsOn) {
  SeamRecorder seam;
  RunningFrame program;
  owl::TStatusBar& status = *program.Frame().GetStatusBar();
  BYTE saved[256];
  // Get and SetKeyboardState work on the key table of the calling thread, so the modes can be
  // switched here without pressing keys.
  ASSERT_TRUE(GetKeyboardState(saved));
  const struct {
    owl::TStatusBar::TModeIndicator indicator;
    int key;
    const char* word;
  } indicators[] = {{owl::TStatusBar::CapsLock, VK_CAPITAL, "CAPS"},
                    {owl::TStatusBar::NumLock, VK_NUMLOCK, "NUM"},
                    {owl::TStatusBar::Overtype, VK_INSERT, "OVR"}};
  for (const auto& i : indicators) {
    BYTE keys[256];
    memcpy(keys, saved, sizeof(keys));
    // All three modes are cleared first, so that a NumLock which is on at the machine running the
    // test does not show up in the cases for the other two.
    for (const auto& other : indicators) keys[other.key] = 0;
    keys[i.key] = 1;  // toggled on
    SetKeyboardState(keys);
    // The new key state sends no message of its own; the indicators are expected to follow it
    // while the message loop runs.
    program.Pump();
    // The addresses tell whether this is the mode switched on in this round. Its word must show
    // and the other two must be empty.
    for (const auto& shown : indicators)
      EXPECT_EQ(status.GetModeIndicatorText(shown.indicator), &shown == &i ? shown.word : "") << i.word;
  }
  // Later tests run on the same thread, so the saved table is put back. The checks above are not
  // fatal, and this line is reached even when one fails.
  SetKeyboardState(saved);
}

// The check looks in the current directory, which is where the test runs.
class Ctl3dCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // CREATE_NEW fails when the name is already taken, and the assertion then skips the test body.
    // gtest still calls TearDown, so a leftover is deleted and the next run can start. The file
    // stays empty: its name is enough to raise the warning.
    const dosfs::OwnedHandle file(
        CreateFileA("CTL3DV2.DLL", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
  }
  void TearDown() override { DeleteFileA("CTL3DV2.DLL"); }
};

TEST_F(Ctl3dCopyTest, WarnsOnceBeforeTheFrameIsShownAndStartsAnyway) {
  struct : SeamRecorder {
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
      // Visibility has to be read at the moment of the call, because the frame is already shown
      // when the RunningFrame constructor returns.
      frameVisibleAtBox = IsWindowVisible(owner) != FALSE;
      // Passing the call on keeps the box in the recorder's list, which the checks below read, and
      // returns the recorder's answer to the program.
      return SeamRecorder::MessageBox(owner, text, caption, type);
    }
    // Starts as true, so the test also fails if this override is never called.
    bool frameVisibleAtBox = true;
  } seam;
  RunningFrame program;
  ASSERT_TRUE(program.Started());
  ASSERT_EQ(seam.boxes.size(), 1u);
  EXPECT_EQ(seam.boxes[0].owner, program.FrameHandle());
  EXPECT_EQ(seam.boxes[0].text,
            "Quarrix has detected CTL3DV2.DLL in your current directory. Please read the README.WRI file for "
            "installation instructions.");
  EXPECT_EQ(seam.boxes[0].caption, "Possible incorrect installation");
  EXPECT_EQ(seam.boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
  // One beep goes with the box, and its sound is the exclamation one although the box shows the
  // stop icon.
  EXPECT_EQ(seam.beeps, std::vector<UINT>{MB_ICONEXCLAMATION});
  EXPECT_FALSE(seam.frameVisibleAtBox);
  EXPECT_TRUE(IsZoomed(program.FrameHandle()));
  EXPECT_TRUE(program.Frame().SplashDialog->IsWindow());
}

TEST(FrameTest, ADirectoryNamedLikeTheLibraryIsNoCopyOfIt) {
  // A run of this test that was cut short leaves the directory behind.
  ASSERT_TRUE(CreateDirectoryA("CTL3DV2.DLL", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  SeamRecorder seam;
  {
    // The inner block ends the program before the directory is removed.
    RunningFrame program;
    EXPECT_TRUE(seam.boxes.empty());
  }
  RemoveDirectoryA("CTL3DV2.DLL");
}

TEST(FrameTest, AboutBoxShowsTheVersionBlockCentredOverTheFrame) {
  SeamRecorder seam;
  RunningFrame program;
  std::string version, copyright, build;
  RECT box{}, frame{};
  // The handler must be in place before the command is sent, since it runs while the dialog is
  // open. Texts and rectangles are copied out here, because the window no longer exists when the
  // checks after the command run.
  seam.OnModal(IDD_ABOUT, [&](HWND about) {
    version = ControlText(about, IDC_ABOUT_VERSION);
    copyright = ControlText(about, IDC_ABOUT_COPYRIGHT);
    build = ControlText(about, IDC_ABOUT_SPECIAL_BUILD);
    GetWindowRect(about, &box);
    GetWindowRect(program.FrameHandle(), &frame);
    Click(about, IDC_ABOUT_GLOBE_BUTTON);  // the pictures do nothing
    Click(about, IDC_ABOUT_TITLE_BUTTON);
    EXPECT_TRUE(IsWindow(about));
    Click(about, IDOK);
  });
  // The dialog opens, is read and is closed again by the handler within this one call, so no pump
  // is needed before the checks.
  SendMessageA(program.FrameHandle(), WM_COMMAND, IDM_ABOUT, 0);
  EXPECT_EQ(seam.modals, std::vector<int>{IDD_ABOUT});
  EXPECT_EQ(version, "Quarrix Version " QUARRIX_VERSION);
  EXPECT_EQ(copyright,
            "Copyright (c) 2026 Quarrix Software Team. Free software under the MIT License, provided as is, without "
            "warranty.");
  EXPECT_EQ(build, "");
  const int width = box.right - box.left, height = box.bottom - box.top;
  // The frame's left edge counts, since a maximized frame can start outside the screen. With a
  // frame from -8 to 1928 and a box 400 wide, the result is -8 + 968 - 200 = 760.
  EXPECT_EQ(box.left, frame.left + (frame.right - frame.left) / 2 - width / 2);
  EXPECT_EQ(box.top, frame.top + (frame.bottom - frame.top) / 2 - height / 2);
}

TEST(FrameTest, ExitClosesTheFrameWhenEveryChildAgrees) {
  SeamRecorder seam;
  RunningFrame program;
  OpenChild(program);
  // The frame is gone when this call returns, with no pump in between.
  SendMessageA(program.FrameHandle(), WM_COMMAND, IDM_EXIT, 0);
  EXPECT_FALSE(IsWindow(program.FrameHandle()));
  MSG quit;
  // PM_NOREMOVE only looks, so the quit message stays in the queue for whoever reads it next.
  EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the message loop ends";
}

}  // namespace
