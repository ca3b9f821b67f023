#include "searchwin/JMDIChild.h"

#include "winbase/resource.h"

JMDIChild::JMDIChild(owl::TMDIClient& parent, const char* title, owl::TWindow* clientWindow, bool shrinkToClient)
    : owl::TMDIChild(parent, title, clientWindow, shrinkToClient) {
  Attr.Style &= ~WS_MAXIMIZEBOX;
  SetIcon(GetModule(), IDI_SEARCH_WINDOW);
}

bool JMDIChild::Find(owl::TEvent& event) {
  static const owl::TResponseTable table{
      owl::Message(WM_GETMINMAXINFO, &JMDIChild::EvGetMinMaxInfo),
  };
  return table.Dispatch(*this, event) || owl::TMDIChild::Find(event);
}

void JMDIChild::SetupWindow() {
  owl::TMDIChild::SetupWindow();
  // The MDI client gives every child a maximise box of its own accord; take it away again.
  SetWindowLongA(GetHandle(), GWL_STYLE, GetWindowLongA(GetHandle(), GWL_STYLE) & ~WS_MAXIMIZEBOX);
  SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // The default MDI position may leave part of the window below or beside the client area.
  if (owl::TWindow* area = GetParentObject()) {
    RECT room = area->GetClientRect();
    MapWindowPoints(area->GetHandle(), nullptr, reinterpret_cast<POINT*>(&room), 2);
    MoveInside(room);
  }
  const RECT outer = GetWindowRect();
  MinTrackWidth = MaxWidth = static_cast<std::int16_t>(outer.right - outer.left);
  MinTrackHeight = MaxHeight = static_cast<std::int16_t>(outer.bottom - outer.top);
}

LRESULT JMDIChild::EvGetMinMaxInfo(WPARAM wParam, LPARAM info) {
  const LRESULT result = DefaultProcessing(WM_GETMINMAXINFO, wParam, info);
  if (MinTrackWidth > 0) {
    auto* sizes = reinterpret_cast<MINMAXINFO*>(info);
    sizes->ptMaxSize = {MaxWidth, MaxHeight};
    sizes->ptMaxTrackSize = {MaxWidth, MaxHeight};
    sizes->ptMinTrackSize = {MinTrackWidth, MinTrackHeight};
  }
  return result;
}
