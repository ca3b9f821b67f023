/*
 * Assembles the frame's control bar and status bar, opens the preferences and about dialogs, and
 * shows the splash window at start-up. The constructor builds only the objects; SetupWindow
 * creates the splash's window once the base class has set up the frame, its parent. Find tries
 * this class's two commands first and passes any other event to the base class.
 */
#include "app/TWndw.h"

#include "app/AboutDlg.h"
#include "app/GenPrefs.h"
#include "app/TDlg.h"
#include "platform/owl/control_bar.h"
#include "platform/owl/seam.h"
#include "platform/owl/status_bar.h"
#include "winbase/resource.h"

namespace {

constexpr int kGadgetFontPoints = 10;

// The bare name is looked up in the process's current directory, which need not be the program's
// own. A directory of that name does not count.
bool Ctl3dLibraryInCurrentDirectory() {
  const DWORD attributes = GetFileAttributesA("CTL3DV2.DLL");
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

TWndw::TWndw(const char* caption, int menuResId, owl::TMDIClient& client)
    : owl::TDecoratedMDIFrame(caption, menuResId, client, true) {
  auto* controlBar = new owl::TControlBar(nullptr, owl::TControlBar::Horizontal, kGadgetFontPoints);
  controlBar->Insert(new owl::TButtonGadget(IDB_BUTTON_EXIT, IDM_EXIT));
  controlBar->Insert(new owl::TSeparatorGadget(10));
  controlBar->Insert(new owl::TButtonGadget(IDB_BOOK_STACK, IDM_CABINET_SEARCH));
  controlBar->Insert(new owl::TSeparatorGadget(10));
  controlBar->Insert(new owl::TButtonGadget(IDB_BUTTON_PREFERENCES, IDM_PREFERENCES_GENERAL));
  controlBar->Insert(new owl::TSeparatorGadget(20));
  controlBar->Insert(new owl::TButtonGadget(IDB_BUTTON_CASCADE, IDM_WINDOW_CASCADE));
  controlBar->Insert(new owl::TSeparatorGadget(10));
  controlBar->Insert(new owl::TButtonGadget(IDB_BUTTON_ARRANGE_ICONS, IDM_WINDOW_ARRANGE_ICONS));
  controlBar->Insert(new owl::TSeparatorGadget(10));
  controlBar->Insert(new owl::TButtonGadget(IDB_BUTTON_CLOSE_ALL, IDM_WINDOW_CLOSE_ALL));
  Insert(*controlBar, Top);

  auto* statusBar = new owl::TStatusBar(
      nullptr, owl::TStatusBar::Recessed,
      owl::TStatusBar::CapsLock | owl::TStatusBar::NumLock | owl::TStatusBar::Overtype, kGadgetFontPoints);
  statusBar->SetText("Status");
  Insert(*statusBar, Bottom);

  controlBar->SetHintMode(owl::TControlBar::EnterHints);
  // SetupWindow uses this pointer without a null test, so it must be set here.
  SplashDialog = new TDlg(this, IDD_SPLASH);
}

TWndw::~TWndw() = default;

bool TWndw::Find(owl::TEvent& event) {
  // Built on the first call and shared by later ones; it holds member pointers only, so Dispatch
  // is given the object.
  static const owl::TResponseTable table{
      owl::Command(IDM_PREFERENCES_GENERAL, &TWndw::CmPreferences),
      owl::Command(IDM_ABOUT, &TWndw::CmAbout),
  };
  return table.Dispatch(*this, event) || owl::TDecoratedMDIFrame::Find(event);
}

void TWndw::SetupWindow() {
  owl::TDecoratedMDIFrame::SetupWindow();
  if (Ctl3dLibraryInCurrentDirectory()) {
    owl::seam::MessageBeep(MB_ICONEXCLAMATION);
    owl::seam::MessageBox(GetHandle(),
                          "Quarrix has detected CTL3DV2.DLL in your current directory. Please read the README.WRI "
                          "file for installation instructions.",
                          "Possible incorrect installation", MB_OK | MB_ICONSTOP);
  }
  // Comes after the warning, so the splash's one-second timer starts only when the message box
  // call has returned.
  SplashDialog->Create();
  SplashDialog->Show(SW_SHOW);
}

void TWndw::CmPreferences() {
  // The dialog can live on the stack because Execute is modal and returns only after it has
  // closed.
  GenPrefs preferences(this, IDD_PREFERENCES);
  preferences.Execute();
}

void TWndw::CmAbout() {
  AboutDlg about(this, IDD_ABOUT, GetModule());
  about.Execute();
}
