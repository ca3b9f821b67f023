/*
 * Turns mouse messages on the bar into button presses, hints and commands for the parent window. A
 * press captures the mouse and sets `pressed_`; moves then show the button down or up, and the
 * release decides whether its command is posted. Release and loss of capture both clear
 * `pressed_`, which therefore marks a press in progress.
 */
#include "platform/owl/control_bar.h"

#include <windowsx.h>

#include "platform/owl/decorated_mdi_frame.h"

namespace owl {

TControlBar::TControlBar(TWindow* parent, TTileDirection, int fontPointSize) : TGadgetWindow(parent, fontPointSize) {}

bool TControlBar::Find(TEvent& event) {
  // A quick second press can arrive as a double click; it shares the button-down handler so that
  // it is not lost.
  static const TResponseTable table{
      Message(WM_MOUSEMOVE, &TControlBar::EvMouseMove),     Message(WM_MOUSELEAVE, &TControlBar::EvMouseLeave),
      Message(WM_LBUTTONDOWN, &TControlBar::EvLButtonDown), Message(WM_LBUTTONDBLCLK, &TControlBar::EvLButtonDown),
      Message(WM_LBUTTONUP, &TControlBar::EvLButtonUp),     Message(WM_CAPTURECHANGED, &TControlBar::EvCaptureChanged),
  };
  return table.Dispatch(*this, event) || TGadgetWindow::Find(event);
}

TButtonGadget* TControlBar::GadgetWithCommand(UINT commandId) const {
  for (const auto& gadget : GetGadgets())
    if (auto* button = dynamic_cast<TButtonGadget*>(gadget.get()); button && button->GetCommandId() == commandId)
      return button;
  return nullptr;
}

// PtInRect leaves out the right and bottom edges: with bounds from 10 to 34, x = 33 hits and x =
// 34 does not, so buttons that touch never both match.
TButtonGadget* TControlBar::ButtonAt(POINT point) const {
  for (const auto& gadget : GetGadgets())
    if (auto* button = dynamic_cast<TButtonGadget*>(gadget.get()); button && PtInRect(&button->GetBounds(), point))
      return button;
  return nullptr;
}

void TControlBar::UpdateCommandEnabling() {
  TWindow* frame = GetParentObject();
  if (!frame) return;
  for (const auto& gadget : GetGadgets()) {
    auto* button = dynamic_cast<TButtonGadget*>(gadget.get());
    if (!button) continue;
    const bool enabled = frame->IsCommandEnabled(button->GetCommandId());
    // Runs again and again at idle time, so only a real change may cause a repaint.
    if (enabled == button->IsEnabled()) continue;
    button->SetEnabled(enabled);
    InvalidateGadget(*button);
  }
}

void TControlBar::ShowHintFor(TButtonGadget* button) {
  // Mouse moves call this constantly; the frame hears only of a change.
  if (button == hinted_) return;
  hinted_ = button;
  if (auto* frame = dynamic_cast<TDecoratedMDIFrame*>(GetParentObject()))
    frame->SetHintCommand(button ? button->GetCommandId() : 0);
}

LRESULT TControlBar::EvMouseMove(WPARAM, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  TButtonGadget* over = ButtonAt(point);
  // Windows cancels leave tracking once it has sent WM_MOUSELEAVE, so it is requested again on the
  // first move after that. A failed request leaves the flag false and is retried on the next move.
  if (!trackingLeave_) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = GetHandle();
    trackingLeave_ = TrackMouseEvent(&track) != FALSE;
  }
  // While the mouse is captured, moves outside the bar arrive too: the held button springs up when
  // the pointer slides off it and goes down again when it returns.
  if (pressed_) {
    const TButtonGadget::TState state = over == pressed_ ? TButtonGadget::Down : TButtonGadget::Up;
    if (state != pressed_->GetState()) {
      pressed_->SetState(state);
      InvalidateGadget(*pressed_);
    }
  }
  if (hintMode_ == EnterHints)
    ShowHintFor(over);
  else if (hintMode_ == PressHints)
    ShowHintFor(pressed_ && over == pressed_ ? pressed_ : nullptr);
  return 0;
}

LRESULT TControlBar::EvMouseLeave(WPARAM, LPARAM) {
  trackingLeave_ = false;
  // During a press the hint is left to the move and release handlers.
  if (!pressed_) ShowHintFor(nullptr);
  return 0;
}

LRESULT TControlBar::EvLButtonDown(WPARAM, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  TButtonGadget* button = ButtonAt(point);
  if (!button || !button->IsEnabled()) return 0;
  pressed_ = button;
  SetCapture(GetHandle());
  button->SetState(TButtonGadget::Down);
  InvalidateGadget(*button);
  if (hintMode_ != NoHints) ShowHintFor(button);
  return 0;
}

LRESULT TControlBar::EvLButtonUp(WPARAM, LPARAM lParam) {
  if (!pressed_) return 0;
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  TButtonGadget* button = pressed_;
  const bool inside = ButtonAt(point) == button;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; EvCaptureChanged then
  // finds no press to cancel.
  pressed_ = nullptr;
  ReleaseCapture();
  button->SetState(TButtonGadget::Up);
  InvalidateGadget(*button);
  // Only EnterHints with the pointer still on the button keeps the hint.
  if (hintMode_ != EnterHints || !inside) ShowHintFor(nullptr);
  // Posted, like a menu command: the command may close the frame and this bar with it.
  if (inside && button->IsEnabled() && GetParentObject())
    GetParentObject()->PostMessage(WM_COMMAND, MAKEWPARAM(button->GetCommandId(), 0), 0);
  return 0;
}

// Capture taken away in the middle of a press cancels it: the button comes up and no command is
// sent.
LRESULT TControlBar::EvCaptureChanged(WPARAM, LPARAM) {
  if (pressed_) {
    pressed_->SetState(TButtonGadget::Up);
    InvalidateGadget(*pressed_);
    pressed_ = nullptr;
  }
  return 0;
}

}  // namespace owl
