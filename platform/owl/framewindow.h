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
