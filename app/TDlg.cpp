/*
 * Centres the dialog over the desktop window and starts a one-second timer at setup; the timer's
 * message, routed through Find, ends in a posted close.
 */
#include "app/TDlg.h"

namespace {

constexpr UINT_PTR kCloseTimer = 1;
constexpr UINT kShownMilliseconds = 1000;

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
}

LRESULT TDlg::EvTimer(WPARAM, LPARAM) {
  // A window timer repeats until killed, so another close could be posted without this.
  KillTimer(kCloseTimer);
  PostMessage(WM_CLOSE);
  return 0;
}
