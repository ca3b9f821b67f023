/*
 * Keeps one client window filling the frame and ties their lives together: the frame adopts the
 * client when constructed, creates it at setup if needed, resizes it with every WM_SIZE, and shuts
 * down once the client's window is gone. Commands the frame does not handle are offered to the
 * client.
 */
#include "platform/owl/frame_window.h"

#include <vector>

namespace owl {
namespace {

// Posted to a frame whose client window has been destroyed.
const UINT kClientGoneMessage = RegisterWindowMessageA("OwlFrameClientGone");

}  // namespace

TFrameWindow::TFrameWindow(TWindow* parent, const char* title, TWindow* clientWindow, bool shrinkToClient)
    : TWindow(parent, title), client_(clientWindow), shrinkToClient_(shrinkToClient) {
  Attr.Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  Attr.X = Attr.Y = Attr.W = Attr.H = CW_USEDEFAULT;
  if (client_) client_->SetParentObject(this);
}

void TFrameWindow::GetWindowClass(WNDCLASSEXA& windowClass) const {
  TWindow::GetWindowClass(windowClass);
  // A system colour used as a class brush must be given as its index plus 1.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
}

void TFrameWindow::SetIcon(HINSTANCE module, int resourceId) {
  iconModule_ = module;
  iconResId_ = resourceId;
  ApplyIcon();
}

void TFrameWindow::ApplyIcon() {
  // Called from both SetIcon and SetupWindow, so the icon may be chosen before or after the window
  // exists.
  if (!GetHandle() || !iconResId_) return;
  // LR_SHARED leaves the icons to the system; they must not be destroyed here.
  HICON big = static_cast<HICON>(LoadImageA(iconModule_, MAKEINTRESOURCEA(iconResId_), IMAGE_ICON,
                                            GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
  HICON small = static_cast<HICON>(LoadImageA(iconModule_, MAKEINTRESOURCEA(iconResId_), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void TFrameWindow::SetupWindow() {
  TWindow::SetupWindow();
  if (client_ && !client_->GetHandle()) client_->Create();
  ApplyIcon();
  if (shrinkToClient_ && client_ && client_->GetHandle()) {
    const RECT frame = GetWindowRect();
    const RECT area = GetClientRect();
    const RECT wanted = client_->GetWindowRect();
    // Adds the frame's borders to the client's size: a client 300 wide in a frame 500 wide with a
    // client area of 484 gives 300 + 500 - 484 = 316.
    const int width = (wanted.right - wanted.left) + (frame.right - frame.left) - area.right;
    const int height = (wanted.bottom - wanted.top) + (frame.bottom - frame.top) - area.bottom;
    SetWindowPos(GetHandle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Layout();
}

void TFrameWindow::Layout() {
  if (!client_ || !client_->GetHandle()) return;
  const RECT area = GetClientRect();
  client_->MoveWindow(0, 0, area.right, area.bottom, true);
}

bool TFrameWindow::RouteCommand(TEvent& event) {
  if (Find(event)) return true;
  return client_ && client_->GetHandle() && client_->RouteCommand(event);
}

void TFrameWindow::KeepOwnedWindowsAbove() const {
  HWND frame = GetHandle();
  if (!frame) return;
  // Collected before anything is moved, because raising a window changes the order being walked.
  std::vector<HWND> below;  // from the frame down the window order
  for (HWND window = ::GetWindow(frame, GW_HWNDNEXT); window; window = ::GetWindow(window, GW_HWNDNEXT)) {
    if (::GetWindow(window, GW_OWNER) == frame && ::IsWindowVisible(window)) below.push_back(window);
  }
  // Raised from the lowest up, to keep their relative order: with A above B, B goes to the top
  // first, then A above it.
  for (auto window = below.rbegin(); window != below.rend(); ++window)
    ::SetWindowPos(*window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT TFrameWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PARENTNOTIFY && LOWORD(wParam) == WM_DESTROY && client_ &&
      reinterpret_cast<HWND>(lParam) == client_->GetHandle()) {
    // The notice comes while the client is still being destroyed, so the shutdown is posted to run
    // after that has finished.
    PostMessage(kClientGoneMessage);
  } else if (message == kClientGoneMessage) {
    // Checked anew when the message arrives: a client that has a window again by then keeps the
    // frame open.
    if (client_ && !client_->GetHandle()) ShutDownWindow();
    return 0;
  } else if (message == WM_SIZE) {
    // The base class handles the new size first; the client is then fitted to the resulting area.
    const LRESULT result = TWindow::WindowProc(message, wParam, lParam);
    Layout();
    return result;
  }
  return TWindow::WindowProc(message, wParam, lParam);
}

}  // namespace owl
