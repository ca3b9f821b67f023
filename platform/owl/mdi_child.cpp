/*
 * Makes a frame window follow the MDI protocol in its styles, default processing and destruction.
 * The MDI client is asked to destroy the child, so that it can keep its active child and the
 * Window menu up to date.
 */
#include "platform/owl/mdi_child.h"

#include "platform/owl/mdi_client.h"

namespace owl {

TMDIChild::TMDIChild(TMDIClient& parent, const char* title, TWindow* clientWindow, bool shrinkToClient)
    : TFrameWindow(&parent, title, clientWindow, shrinkToClient) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW;
  Attr.ExStyle = WS_EX_MDICHILD;
}

// Runs while the object is still a TMDIChild; in a base destructor a virtual call would no longer
// reach this Destroy.
TMDIChild::~TMDIChild() { Destroy(); }

void TMDIChild::GetWindowClass(WNDCLASSEXA& windowClass) const {
  TFrameWindow::GetWindowClass(windowClass);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
}

void TMDIChild::Destroy(int result) {
  if (!IsWindow()) return;
  HWND client = ::GetParent(GetHandle());
  ::SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(GetHandle()), 0);
}

LRESULT TMDIChild::DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefMDIChildProcA(GetHandle(), message, wParam, lParam);
}

}  // namespace owl
