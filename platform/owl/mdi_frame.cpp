/*
 * Greys or enables the items of a menu popup as it opens by querying the response tables, then
 * lets normal handling go on. Messages no table claims end in DefFrameProcA, which does the MDI
 * work.
 */
#include "platform/owl/mdi_frame.h"

#include "platform/owl/commands.h"
#include "platform/owl/mdi_client.h"

namespace owl {

TMDIFrame::TMDIFrame(const char* title, int menuResId, TMDIClient& client) : TFrameWindow(nullptr, title, &client) {
  Attr.MenuResId = menuResId;
}

// The cast holds because the constructor takes only a TMDIClient as client window.
TMDIClient* TMDIFrame::GetClient() const { return static_cast<TMDIClient*>(GetClientWindow()); }

void TMDIFrame::CmExit() { CloseWindow(); }

bool TMDIFrame::Find(TEvent& event) {
  static const TResponseTable table{
      Command(CM_EXIT, &TMDIFrame::CmExit),
  };
  return table.Dispatch(*this, event) || TFrameWindow::Find(event);
}

LRESULT TMDIFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A nonzero high word of lParam marks the window menu, whose items are left to the system.
  if (message == WM_INITMENUPOPUP && !HIWORD(lParam)) {
    HMENU popup = reinterpret_cast<HMENU>(wParam);
    const int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
      const UINT id = GetMenuItemID(popup, i);
      if (id == 0 || id == static_cast<UINT>(-1) || id >= IDW_FIRSTMDICHILD) continue;  // separators, popups, children
      EnableMenuItem(popup, i, MF_BYPOSITION | (IsCommandEnabled(id) ? MF_ENABLED : MF_GRAYED));
    }
  }
  return TFrameWindow::WindowProc(message, wParam, lParam);
}

// DefFrameProcA needs the client's handle to forward MDI work.
LRESULT TMDIFrame::DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND client = GetClientWindow() ? GetClientWindow()->GetHandle() : nullptr;
  return DefFrameProcA(GetHandle(), client, message, wParam, lParam);
}

}  // namespace owl
