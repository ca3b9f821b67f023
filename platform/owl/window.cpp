/*
 * Ties window objects to Win32 windows and carries messages between them. StandardWindowProc finds
 * the object of a handle and passes the message to WindowProc, which tries the response tables
 * through Find or RouteCommand before default processing. During creation the first message binds
 * the object, and WM_CREATE then leads to SetupWindow, which creates or attaches the children.
 * Binding ends at WM_NCDESTROY or in the destructor, whichever comes first.
 */
#include "platform/owl/window.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/bwcc/bwcc.h"
#include "platform/owl/application.h"

namespace owl {
namespace {

// The object whose CreateWindowExA call is running. It is per thread because creation messages
// arrive on the creating thread.
thread_local TWindow* windowBeingCreated = nullptr;

// The object of every bound window, kept in the process: every message to an object's window
// looks it up, and a window property would cost a trip to the window server each time under Wine.
// A window's entry goes when it is unbound, at WM_NCDESTROY or with its object.
class BoundWindows {
 public:
  void Add(HWND handle, TWindow* window) {
    const std::lock_guard<std::mutex> lock(mutex_);
    objects_[handle] = window;
  }
  void Remove(HWND handle) {
    const std::lock_guard<std::mutex> lock(mutex_);
    objects_.erase(handle);
  }
  // The lock covers only the lookup and is released before a message is handled, so a handler can
  // create or destroy windows without locking the mutex twice.
  TWindow* Find(HWND handle) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = objects_.find(handle);
    return found == objects_.end() ? nullptr : found->second;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<HWND, TWindow*> objects_;
};

// Never destroyed: windows may still be unbound while the program's static objects go.
BoundWindows& Bound() {
  static BoundWindows* const bound = new BoundWindows;
  return *bound;
}

}  // namespace

TWindow::TWindow(TWindow* parent, const char* title) : title_(title ? title : "") { SetParentObject(parent); }

// The derived parts are already gone here, so messages sent by DestroyWindow reach TWindow's own
// virtual methods. ShutDownWindow destroys the window before deleting the object, so that
// overrides still run.
TWindow::~TWindow() {
  if (IsWindow()) DestroyWindow(handle_);
  Unbind();
  // Children delete themselves out of children_; take them from the back.
  while (!children_.empty()) delete children_.back();
  SetParentObject(nullptr);
}

// Moves this object from the old parent's child list to the end of the new one's. A null parent
// only detaches it, which is how the destructor's loop over children_ shrinks.
void TWindow::SetParentObject(TWindow* parent) {
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
}

TApplication* TWindow::GetApplication() const { return TApplication::Current(); }

HINSTANCE TWindow::GetModule() const {
  TApplication* application = GetApplication();
  return application ? application->GetInstance() : GetModuleHandleA(nullptr);
}

TWindow* TWindow::FromHandle(HWND handle) { return handle ? Bound().Find(handle) : nullptr; }

void TWindow::GetWindowClass(WNDCLASSEXA& windowClass) const {
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = StandardWindowProc;
  windowClass.hInstance = GetModule();
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = GetClassName();
}

// A class name already known to the module is taken as it is, so GetWindowClass has no effect on
// later windows of that class.
bool TWindow::RegisterClassOnce() const {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExA(GetModule(), GetClassName(), &existing)) return true;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  GetWindowClass(windowClass);
  return RegisterClassExA(&windowClass) != 0;
}

void TWindow::BeginCreation(TWindow* window) { windowBeingCreated = window; }

HWND TWindow::PerformCreate() {
  if (!RegisterClassOnce()) return nullptr;
  HWND parentHandle = parent_ ? parent_->GetHandle() : nullptr;
  // CreateWindowExA takes either a menu or a child id in the same argument. A menu resource wins;
  // otherwise a WS_CHILD window passes its id and other windows pass 0.
  HMENU menuOrId = Attr.MenuResId
                       ? LoadMenuA(GetModule(), MAKEINTRESOURCEA(Attr.MenuResId))
                       : reinterpret_cast<HMENU>(static_cast<INT_PTR>((Attr.Style & WS_CHILD) ? Attr.Id : 0));
  BeginCreation(this);
  HWND handle = CreateWindowExA(Attr.ExStyle, GetClassName(), title_.c_str(), Attr.Style, Attr.X, Attr.Y, Attr.W,
                                Attr.H, parentHandle, menuOrId, GetModule(), nullptr);
  // If creation failed before any message arrived, the slot is still set; clearing it keeps the
  // next window from being bound to this object.
  BeginCreation(nullptr);
  return handle;
}

// Calling this again for an existing window does nothing and succeeds. The test of handle_
// requires that the new window was also bound to this object.
bool TWindow::Create() {
  if (handle_) return true;
  return PerformCreate() != nullptr && handle_ != nullptr;
}

void TWindow::Bind(HWND handle) {
  handle_ = handle;
  Bound().Add(handle, this);
}

void TWindow::Attach(HWND handle) {
  if (!handle) return;
  // Binding comes before the procedure is swapped, so that StandardWindowProc can already find the
  // object for the first message it gets.
  Bind(handle);
  previousProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StandardWindowProc)));
}

// Marks the object as standing for a control that the dialog template creates; CreateChildren then
// attaches to it by id instead of creating a window.
void TWindow::BindToTemplateControl(int id) {
  Attr.Id = id;
  templateControl_ = true;
  autoCreate_ = false;
}

// Safe to repeat, since the handle is cleared at the end. The earlier window procedure is put back
// only while the window still exists.
void TWindow::Unbind() {
  if (!handle_) return;
  Bound().Remove(handle_);
  if (::IsWindow(handle_)) {
    if (previousProc_) SetWindowLongPtrA(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
  }
  handle_ = nullptr;
}

void TWindow::CreateChildren() {
  // A copy: a child's setup may add children of its own parent (not expected, but harmless).
  const std::vector<TWindow*> children = children_;
  for (TWindow* child : children) {
    if (child->handle_) continue;
    if (child->templateControl_) {
      child->Attach(::GetDlgItem(handle_, child->Attr.Id));
      // An attached control already had its WM_CREATE, so its setup is run by hand here. Created
      // children get theirs from StandardWindowProc.
      if (child->handle_) child->SetupWindow();
    } else if (child->autoCreate_) {
      child->Create();
    }
  }
}

void TWindow::SetupWindow() { CreateChildren(); }

// Asks down the tree and stops at the first refusal; children without a window are not asked.
bool TWindow::CanClose() {
  for (TWindow* child : children_)
    if (child->handle_ && !child->CanClose()) return false;
  return true;
}

// The main window's object outlives its window, while any other object is deleted by
// ShutDownWindow. Callers must therefore not touch the object after this returns.
void TWindow::CloseWindow(int result) {
  if (!CanClose()) return;
  TApplication* application = GetApplication();
  if (application && application->GetMainWindowObject() == this)
    Destroy(result);
  else
    ShutDownWindow(result);
}

void TWindow::Destroy(int result) {
  if (IsWindow()) DestroyWindow(handle_);
}

void TWindow::ShutDownWindow(int result) {
  Destroy(result);
  // The object must have been allocated with new, and nothing may use it after this.
  delete this;
}

bool TWindow::Find(TEvent& event) {
  static const TResponseTable table{
      Message(WM_CLOSE, &TWindow::EvClose),
  };
  return table.Dispatch(*this, event);
}

bool TWindow::RouteCommand(TEvent& event) { return Find(event); }

// A command that no table on the route knows counts as disabled.
bool TWindow::IsCommandEnabled(UINT commandId) {
  TEvent event{TEvent::kCommandEnable, commandId};
  return RouteCommand(event) && event.enabled;
}

LRESULT TWindow::EvClose(WPARAM, LPARAM) {
  CloseWindow();
  // Returning 0 without default processing keeps the window open when CanClose refuses, as
  // DefWindowProc would destroy it.
  return 0;
}

LRESULT TWindow::EvPaint(WPARAM, LPARAM) {
  PAINTSTRUCT paint;
  // BeginPaint validates the update region; without it WM_PAINT would keep coming.
  HDC dc = BeginPaint(handle_, &paint);
  Paint(dc, paint.fErase != FALSE, paint.rcPaint);
  EndPaint(handle_, &paint);
  return 0;
}

LRESULT TWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const UINT id = LOWORD(wParam);
      const UINT code = HIWORD(wParam);
      // A control puts its handle in lParam, while menus and accelerators leave it 0 and go
      // straight to the command lookup. A click on button 7 is tried as notification 7 with code
      // 0, then as command 7; other notification codes go on to default processing.
      if (lParam) {
        TEvent notify{TEvent::kNotify, id, code, wParam, lParam};
        if (Find(notify)) return 0;
        if (code != BN_CLICKED) break;
      }
      TEvent command{TEvent::kCommand, id, 0, wParam, lParam};
      if (RouteCommand(command)) return 0;
      break;
    }
    case WM_DRAWITEM: {
      LRESULT drawn = 0;
      if (bwcc::DrawReflected(wParam, lParam, drawn)) return drawn;
      break;
    }
    case WM_DESTROY: {
      // Cleanup runs while the handle is still bound, since unbinding waits for WM_NCDESTROY.
      CleanupWindow();
      TApplication* application = GetApplication();
      if (application && application->GetMainWindowObject() == this) PostQuitMessage(0);
      break;
    }
    default: {
      // A matching entry ends the message with the handler's result, so default processing is
      // skipped.
      TEvent event{TEvent::kMessage, message, 0, wParam, lParam};
      if (Find(event)) return event.result;
      break;
    }
  }
  return DefaultProcessing(message, wParam, lParam);
}

LRESULT TWindow::DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam) {
  // An attached control keeps its original behaviour through the procedure it had before.
  if (previousProc_) return CallWindowProcA(previousProc_, handle_, message, wParam, lParam);
  return DefWindowProcA(handle_, message, wParam, lParam);
}

LRESULT CALLBACK TWindow::StandardWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  TWindow* window = FromHandle(handle);
  if (!window && windowBeingCreated) {
    window = windowBeingCreated;
    // The slot is emptied before the message is handled, so that child windows created during
    // setup are not bound to this object.
    windowBeingCreated = nullptr;
    window->Bind(handle);
  }
  if (!window) return DefWindowProcA(handle, message, wParam, lParam);
  // This is the last message a window gets. The earlier procedure is saved first because the
  // object is unbound and reset before the message is passed on, and response tables do not see
  // it.
  if (message == WM_NCDESTROY) {
    WNDPROC previous = window->previousProc_;
    window->Unbind();
    window->previousProc_ = nullptr;
    return previous ? CallWindowProcA(previous, handle, message, wParam, lParam)
                    : DefWindowProcA(handle, message, wParam, lParam);
  }
  if (message == WM_CREATE) {
    LRESULT result = window->WindowProc(message, wParam, lParam);
    // A result of -1 makes CreateWindowExA fail, so no children are set up for a window about to
    // go.
    if (result != -1) window->SetupWindow();
    return result;
  }
  return window->WindowProc(message, wParam, lParam);
}

LRESULT TWindow::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageA(handle_, message, wParam, lParam);
}

bool TWindow::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessageA(handle_, message, wParam, lParam) != FALSE;
}

LRESULT TWindow::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendDlgItemMessageA(handle_, id, message, wParam, lParam);
}

HWND TWindow::GetDlgItem(int id) const { return ::GetDlgItem(handle_, id); }

// The result tells whether the window was visible before, not whether the call worked.
bool TWindow::Show(int showCommand) { return handle_ && ShowWindow(handle_, showCommand) != FALSE; }

void TWindow::SetCaption(const std::string& text) {
  title_ = text;
  if (handle_) SetWindowTextA(handle_, text.c_str());
}

std::string TWindow::GetCaption() const {
  if (!handle_) return title_;
  // One extra character makes room for the terminator, and the resize drops it: "Info" is read
  // into 5 characters and cut to 4.
  std::string text(GetWindowTextLengthA(handle_) + 1, '\0');
  text.resize(GetWindowTextA(handle_, text.data(), static_cast<int>(text.size())));
  return text;
}

RECT TWindow::GetWindowRect() const {
  RECT rect{};
  ::GetWindowRect(handle_, &rect);
  return rect;
}

RECT TWindow::GetClientRect() const {
  RECT rect{};
  ::GetClientRect(handle_, &rect);
  return rect;
}

bool TWindow::MoveWindow(int x, int y, int width, int height, bool repaint) {
  return ::MoveWindow(handle_, x, y, width, height, repaint) != FALSE;
}

void TWindow::Invalidate(bool erase) { InvalidateRect(handle_, nullptr, erase); }

bool TWindow::SetTimer(UINT_PTR id, UINT milliseconds) { return ::SetTimer(handle_, id, milliseconds, nullptr) != 0; }

bool TWindow::KillTimer(UINT_PTR id) { return ::KillTimer(handle_, id) != FALSE; }

// With an outer span of 0 to 800 and a window 200 wide, the left edge is 400 - 100 = 300.
void TWindow::CentreOver(const RECT& outer) {
  const RECT own = GetWindowRect();
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  MoveTopLeftTo(outer.left + (outer.right - outer.left) / 2 - width / 2,
                outer.top + (outer.bottom - outer.top) / 2 - height / 2);
}

// In an area from 0 to 800, a window 200 wide at 700 moves to 600. One 1000 wide gives -200, which
// is raised to 0.
void TWindow::MoveInside(const RECT& area) {
  const RECT own = GetWindowRect();
  // The right and bottom edges first, so that the left and top win where the window is larger.
  const int left = std::max(std::min(own.left, area.right - (own.right - own.left)), area.left);
  const int top = std::max(std::min(own.top, area.bottom - (own.bottom - own.top)), area.top);
  if (left != own.left || top != own.top) MoveTopLeftTo(left, top);
}

RECT TWindow::GetWorkArea() const {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  // The nearest monitor is used even when the window lies outside all of them.
  GetMonitorInfoA(MonitorFromWindow(handle_, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcWork;
}

SIZE TWindow::GetTextExtent(const std::string& text) const {
  // WM_GETFONT returns null for a control using the system font; TextExtent handles that case.
  return TextExtent(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)), text);
}

void TWindow::MoveTopLeftTo(int left, int top) {
  // A child window is placed in its parent's client coordinates.
  POINT origin{left, top};
  // The incoming position is in screen coordinates, so top-level windows use it unchanged.
  if (GetWindowLongA(handle_, GWL_STYLE) & WS_CHILD) ScreenToClient(::GetParent(handle_), &origin);
  SetWindowPos(handle_, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void TWindow::CentreOverParent() {
  if (TWindow* parent = GetParentObject()) CentreOver(parent->GetWindowRect());
}

SIZE TextExtent(HFONT font, const std::string& text) {
  SIZE extent{};
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  // The old font goes back before the shared screen context is released.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return extent;
}

}  // namespace owl
