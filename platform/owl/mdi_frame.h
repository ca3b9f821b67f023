// The MDI frame: a top-level frame with a menu whose client window is a TMDIClient. The popup
// holding the Cascade command is the Window menu, which lists the open children. Menu items are
// enabled and disabled by command enabling whenever a popup opens.
#pragma once

#include "platform/owl/frame_window.h"

namespace owl {

class TMDIClient;

class TMDIFrame : public TFrameWindow {
 public:
  TMDIFrame(const char* title, int menuResId, TMDIClient& client);

  TMDIClient* GetClient() const;

 protected:
  bool Find(TEvent& event) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Layout() override {}  // the MDI client places itself (DefFrameProc on WM_SIZE)
  void CmExit();
};

}  // namespace owl
