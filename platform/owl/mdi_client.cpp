/*
 * Creates the system's MDICLIENT window inside a frame and carries out the cascade, arrange and
 * close commands for its children. The frame's window and menu should exist before PerformCreate,
 * which looks for the Window menu there. The three commands share one enabler, which is true while
 * a child has a window.
 */
#include "platform/owl/mdi_client.h"

#include "platform/owl/commands.h"
#include "platform/owl/mdi_child.h"

namespace owl {
namespace {

// The popup of `menu` that holds the Cascade command: the Window menu.
HMENU FindWindowMenu(HMENU menu) {
  // A null menu gives a count of -1, so the loop does not run and the result is null.
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    HMENU popup = GetSubMenu(menu, i);
    if (popup && GetMenuState(popup, CM_CASCADECHILDREN, MF_BYCOMMAND) != static_cast<UINT>(-1)) return popup;
  }
  return nullptr;
}

}  // namespace

TMDIClient::TMDIClient() : TWindow(nullptr) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL;
  Attr.ExStyle = WS_EX_CLIENTEDGE;
}

HWND TMDIClient::PerformCreate() {
  HWND frame = GetParentObject() ? GetParentObject()->GetHandle() : nullptr;
  CLIENTCREATESTRUCT client{FindWindowMenu(GetMenu(frame)), IDW_FIRSTMDICHILD};
  HWND handle = CreateWindowExA(Attr.ExStyle, "MDICLIENT", nullptr, Attr.Style, 0, 0, 0, 0, frame,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(Attr.Id)), GetModule(), &client);
  if (handle) {
    // The window class belongs to the system, so the object is tied to the window once that
    // exists. SetupWindow comes after Attach so that it finds the handle in place.
    Attach(handle);
    SetupWindow();
  }
  return handle;
}

// Children without a window are left out. The list is a separate copy, so callers can shut
// children down while walking it.
std::vector<TMDIChild*> TMDIClient::GetMDIChildren() const {
  std::vector<TMDIChild*> result;
  for (TWindow* child : GetChildren())
    if (auto* mdiChild = dynamic_cast<TMDIChild*>(child); mdiChild && mdiChild->GetHandle()) result.push_back(mdiChild);
  return result;
}

bool TMDIClient::HasChildren() { return !GetMDIChildren().empty(); }

bool TMDIClient::CloseChildren() {
  // Every child must agree before the first is shut down: if the second of three refuses, the
  // third is not asked and all stay open.
  const std::vector<TMDIChild*> children = GetMDIChildren();
  for (TMDIChild* child : children)
    if (!child->CanClose()) return false;
  for (TMDIChild* child : children) child->ShutDownWindow();
  return true;
}

void TMDIClient::CmCascadeChildren() { SendMessage(WM_MDICASCADE); }

void TMDIClient::CmArrangeIcons() { SendMessage(WM_MDIICONARRANGE); }

// The result is dropped, as a refusal just leaves the children open.
void TMDIClient::CmCloseChildren() { CloseChildren(); }

bool TMDIClient::Find(TEvent& event) {
  static const TResponseTable table{
      Command(CM_CASCADECHILDREN, &TMDIClient::CmCascadeChildren),
      Command(CM_ARRANGEICONS, &TMDIClient::CmArrangeIcons),
      Command(CM_CLOSECHILDREN, &TMDIClient::CmCloseChildren),
      CommandEnabler(CM_CASCADECHILDREN, &TMDIClient::HasChildren),
      CommandEnabler(CM_ARRANGEICONS, &TMDIClient::HasChildren),
      CommandEnabler(CM_CLOSECHILDREN, &TMDIClient::HasChildren),
  };
  return table.Dispatch(*this, event) || TWindow::Find(event);
}

}  // namespace owl
