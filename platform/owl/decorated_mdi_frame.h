// An MDI frame carrying decorations: the control bar along the top and the status bar along
// the bottom, the MDI client between them. With menu tracking on, the status bar shows the hint
// of the highlighted menu item; the control bar's hints come through `SetHintCommand`. A hint
// is the program's string resource with the command's id (none: an empty message area); when
// the menu closes or the pointer leaves the button, the message area gets back the text it had.
#pragma once

#include <string>

#include "platform/owl/mdi_frame.h"

namespace owl {

class TControlBar;
class TStatusBar;

class TDecoratedMDIFrame : public TMDIFrame {
 public:
  enum TLocation { Top, Bottom };

  TDecoratedMDIFrame(const char* title, int menuResId, TMDIClient& client, bool trackMenuSelection = false);

  // The frame owns the decoration; it must be a control bar or a status bar.
  void Insert(TWindow& decoration, TLocation location);
  TControlBar* GetControlBar() const { return controlBar_; }
  TStatusBar* GetStatusBar() const { return statusBar_; }
  // Shows the hint of `commandId`; 0 ends the hint.
  void SetHintCommand(UINT commandId);
  bool IdleAction(long idleCount) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetupWindow() override;
  void Layout() override;

 private:
  void ShowHintText(const std::string& text);

  TControlBar* controlBar_ = nullptr;
  TStatusBar* statusBar_ = nullptr;
  bool trackMenuSelection_;
  bool hinting_ = false;
  std::string textBeforeHint_;
};

}  // namespace owl
