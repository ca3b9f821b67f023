// The control bar: a row of button and separator gadgets along the top of a decorated frame.
// A button sends its command to the frame like the menu item of the same id, and its enabled
// state follows the frame's command enabling (`UpdateCommandEnabling`, run at idle time).
// In EnterHints mode the frame shows a button's hint while the pointer is over it, pressed or
// not; PressHints shows it only while the button is held down.
#pragma once

#include "platform/owl/gadget_window.h"

namespace owl {

class TControlBar : public TGadgetWindow {
 public:
  enum TTileDirection { Horizontal };
  enum THintMode { PressHints, NoHints, EnterHints };

  explicit TControlBar(TWindow* parent, TTileDirection direction = Horizontal, int fontPointSize = 8);

  void SetHintMode(THintMode mode) { hintMode_ = mode; }
  THintMode GetHintMode() const { return hintMode_; }
  TButtonGadget* GadgetWithCommand(UINT commandId) const;
  // Asks the frame whether each button's command can run, and repaints the buttons that changed.
  void UpdateCommandEnabling();

 protected:
  bool Find(TEvent& event) override;

 private:
  TButtonGadget* ButtonAt(POINT point) const;
  void ShowHintFor(TButtonGadget* button);
  LRESULT EvMouseMove(WPARAM, LPARAM);
  LRESULT EvMouseLeave(WPARAM, LPARAM);
  LRESULT EvLButtonDown(WPARAM, LPARAM);
  LRESULT EvLButtonUp(WPARAM, LPARAM);
  LRESULT EvCaptureChanged(WPARAM, LPARAM);

  THintMode hintMode_ = PressHints;
  TButtonGadget* pressed_ = nullptr;  // the button held down, while the mouse is captured
  TButtonGadget* hinted_ = nullptr;   // the button whose hint is shown
  bool trackingLeave_ = false;
};

}  // namespace owl
