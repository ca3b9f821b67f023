#include "app/TDlg.h"

namespace {

constexpr UINT_PTR kCloseTimer = 1;
constexpr UINT kShownMilliseconds = 1000;
constexpr UINT_PTR kRaiseTimer = 2;
constexpr UINT kRaiseMilliseconds = 150;

}  // namespace

TDlg::TDlg(owl::TWindow* parent, int resourceId) : owl::TDialog(parent, resourceId) {}

bool TDlg::Find(owl::TEvent& event) {
  static const owl::TResponseTable table{
      owl::Message(WM_TIMER, &TDlg::EvTimer),
  };
  return table.Dispatch(*this, event) || owl::TDialog::Find(event);
}

void TDlg::SetupWindow() {
  owl::TDialog::SetupWindow();
  SetTimer(kCloseTimer, kShownMilliseconds);
  RECT screen;
  ::GetWindowRect(GetDesktopWindow(), &screen);
  CentreOver(screen);
  // The splash is set up before the frame is shown, and the maximised frame then covers it
  // (under Wine the frame is raised when it appears): it raises itself shortly after.
  SetTimer(kRaiseTimer, kRaiseMilliseconds);
}

LRESULT TDlg::EvTimer(WPARAM timerId, LPARAM) {
  if (timerId == kRaiseTimer) {
    KillTimer(kRaiseTimer);
    ::SetWindowPos(GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return 0;
  }
  KillTimer(kCloseTimer);
  PostMessage(WM_CLOSE);
  return 0;
}
