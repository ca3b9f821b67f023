// An MDI child window of a TMDIClient, usually framing one client window (a child dialog).
// Closing it (close box, system menu, Close All, program exit) asks CanClose, which asks its
// client window; when allowed, the object is shut down and deleted.
#pragma once

#include "platform/owl/frame_window.h"

namespace owl {

class TMDIClient;

class TMDIChild : public TFrameWindow {
 public:
  TMDIChild(TMDIClient& parent, const char* title, TWindow* clientWindow = nullptr, bool shrinkToClient = false);
  ~TMDIChild() override;

  void Destroy(int result = 0) override;

 protected:
  LRESULT DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* GetClassName() const override { return "OwlMDIChild"; }
  void GetWindowClass(WNDCLASSEXA& windowClass) const override;
};

}  // namespace owl
