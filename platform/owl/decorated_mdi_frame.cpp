/*
 * Arranges the control bar, client and status bar in the frame, and lends the status bar's message
 * area to hints. Menu selection and the control bar both end up in SetHintCommand; the first hint
 * saves the current text, further hints replace only what is shown, and command 0 restores the
 * saved text.
 */
#include "platform/owl/decorated_mdi_frame.h"

#include <algorithm>

#include "platform/owl/control_bar.h"
#include "platform/owl/mdi_client.h"
#include "platform/owl/status_bar.h"

namespace owl {

TDecoratedMDIFrame::TDecoratedMDIFrame(const char* title, int menuResId, TMDIClient& client, bool trackMenuSelection)
    : TMDIFrame(title, menuResId, client), trackMenuSelection_(trackMenuSelection) {}

void TDecoratedMDIFrame::Insert(TWindow& decoration, TLocation location) {
  decoration.SetParentObject(this);
  if (location == Top)
    controlBar_ = dynamic_cast<TControlBar*>(&decoration);
  else
    statusBar_ = dynamic_cast<TStatusBar*>(&decoration);
  // With the frame's window already there, the decoration is created and placed at once; otherwise
  // that is left to the frame's setup.
  if (GetHandle()) {
    decoration.Create();
    Layout();
  }
}

void TDecoratedMDIFrame::SetupWindow() {
  TMDIFrame::SetupWindow();
  // The client was created before the decorations existed; keep it below them.
  Layout();
}

// With an area 400 high, a control bar of 30 and a status bar of 20, the client gets 30 to 380. In
// an area only 40 high, `bottom` is held at 30, so the status bar shrinks to 10 and the client to
// 0 instead of a negative height.
void TDecoratedMDIFrame::Layout() {
  const RECT area = GetClientRect();
  int top = 0;
  int bottom = area.bottom;
  if (controlBar_ && controlBar_->GetHandle()) {
    const int height = controlBar_->GetDesiredHeight();
    controlBar_->MoveWindow(0, 0, area.right, height, true);
    top = height;
  }
  if (statusBar_ && statusBar_->GetHandle()) {
    const int height = statusBar_->GetDesiredHeight();
    bottom = std::max<int>(top, area.bottom - height);
    statusBar_->MoveWindow(0, bottom, area.right, area.bottom - bottom, true);
  }
  if (TWindow* client = GetClientWindow(); client && client->GetHandle())
    client->MoveWindow(0, top, area.right, bottom - top, true);
}

void TDecoratedMDIFrame::ShowHintText(const std::string& text) {
  if (!statusBar_) return;
  // Saved only when hinting starts; otherwise moving from one menu item to the next would save the
  // previous hint as the text to restore.
  if (!hinting_) textBeforeHint_ = statusBar_->GetText();
  hinting_ = true;
  statusBar_->SetText(text);
}

void TDecoratedMDIFrame::SetHintCommand(UINT commandId) {
  if (commandId) {
    char hint[256] = "";
    LoadStringA(GetModule(), commandId, hint, sizeof(hint));
    ShowHintText(hint);
  } else if (hinting_) {
    // A second 0 does nothing, so it cannot put old text over a newer message.
    hinting_ = false;
    if (statusBar_) statusBar_->SetText(textBeforeHint_);
  }
}

bool TDecoratedMDIFrame::IdleAction(long idleCount) {
  if (controlBar_ && controlBar_->GetHandle()) controlBar_->UpdateCommandEnabling();
  if (statusBar_ && statusBar_->GetHandle()) statusBar_->UpdateModeIndicators();
  return false;
}

LRESULT TDecoratedMDIFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MENUSELECT && trackMenuSelection_) {
    const UINT flags = HIWORD(wParam);
    // Must be tested first: 0xFFFF also contains the MF_POPUP and MF_SEPARATOR bits.
    if (flags == 0xFFFF && lParam == 0) {
      SetHintCommand(0);  // the menu closed
    } else if (flags & (MF_POPUP | MF_SEPARATOR)) {
      ShowHintText("");
    } else {
      SetHintCommand(LOWORD(wParam));
    }
  }
  return TMDIFrame::WindowProc(message, wParam, lParam);
}

}  // namespace owl
