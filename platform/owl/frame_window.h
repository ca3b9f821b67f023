// A top-level or MDI child window with an optional client window filling its client area.
// Commands it does not handle go on to the client window. With shrink-to-client on, the frame
// takes the size of its client window when set up. When the client window is destroyed (a
// dialog closing itself), the frame shuts itself down without a further close query.
#pragma once

#include "platform/owl/window.h"

namespace owl {

class TFrameWindow : public TWindow {
 public:
  TFrameWindow(TWindow* parent, const char* title, TWindow* clientWindow = nullptr, bool shrinkToClient = false);

  TWindow* GetClientWindow() const { return client_; }
  // The frame's icon, from the program's icon resource `resourceId`.
  void SetIcon(HINSTANCE module, int resourceId);
  bool RouteCommand(TEvent& event) override;
  virtual bool IdleAction(long idleCount) { return false; }
  // On Windows the windows that a frame owns always stand above it. Under Wine without a window
  // manager the frame can come up above them: shown maximised over the start-up splash, or
  // clicked during a search over the progress dialog, whose Abort is then out of reach. This
  // puts every visible owned window that stands below the frame back above it, in their order
  // and without activating them; nothing happens when none is out of place.
  void KeepOwnedWindowsAbove() const;

 protected:
  void SetupWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void GetWindowClass(WNDCLASSEXA& windowClass) const override;
  const char* GetClassName() const override { return "OwlFrame"; }
  // Places the client window (and, in decorated frames, the decorations) in the client area.
  virtual void Layout();

 private:
  void ApplyIcon();

  TWindow* client_;
  bool shrinkToClient_;
  HINSTANCE iconModule_ = nullptr;
  int iconResId_ = 0;
};

}  // namespace owl
