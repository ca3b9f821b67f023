// The base of every window object: a C++ object bound to one window handle, owning its child
// window objects, answering messages through its response table (see response_table.h).
//
// Life cycle: construct the object (with its parent, which then owns and deletes it), then
// `Create` it, or let the parent create it: a parent's `SetupWindow` creates every child that
// has auto-create on (dialogs have it off) and attaches every control object that was bound to
// a template control by id. `SetupWindow` runs once the handle exists (WM_CREATE, or
// WM_INITDIALOG for dialogs); overrides call the base first. When the handle is destroyed the
// object stays until its owner deletes it, or until `ShutDownWindow` deletes it.
//
// Closing: WM_CLOSE runs `EvClose`, which asks `CanClose` (by default every child's
// `CanClose`) and then destroys the window: the main window is destroyed (which ends the
// message loop) and kept for the application to delete; any other window is shut down.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/owl/response_table.h"

namespace owl {

class TApplication;

// The extent of `text` in `font` (GetTextExtentPoint32 on the screen; the system font for none).
SIZE TextExtent(HFONT font, const std::string& text);

struct TWindowAttr {
  DWORD Style = WS_CHILD | WS_VISIBLE;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, W = 0, H = 0;
  int Id = 0;         // control id of a child window
  int MenuResId = 0;  // menu resource of a top-level window
};

class TWindow {
 public:
  explicit TWindow(TWindow* parent, const char* title = nullptr);
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  HWND GetHandle() const { return handle_; }
  bool IsWindow() const { return handle_ && ::IsWindow(handle_); }
  TWindow* GetParentObject() const { return parent_; }
  // Moves this object into `parent`'s children (constructed without a parent, then handed over).
  void SetParentObject(TWindow* parent);
  const std::vector<TWindow*>& GetChildren() const { return children_; }
  TApplication* GetApplication() const;
  HINSTANCE GetModule() const;
  // The object of a window handle created or attached by this library, else null.
  static TWindow* FromHandle(HWND handle);

  virtual bool Create();
  virtual bool CanClose();
  // Asks CanClose, then shuts the window down (the main window: destroys it).
  virtual void CloseWindow(int result = 0);
  virtual void Destroy(int result = 0);
  // Destroys the window and deletes this object. Nothing of the object may be used afterwards.
  void ShutDownWindow(int result = 0);
  void EnableAutoCreate(bool on) { autoCreate_ = on; }
  bool IsAutoCreate() const { return autoCreate_; }

  // The route of a command or of a command-enable query; frames pass what they do not handle
  // on to their client window.
  virtual bool RouteCommand(TEvent& event);
  // Whether `commandId` can run now, asked along the command route: an enabler's answer, or
  // enabled when any handler of the command exists on the route.
  bool IsCommandEnabled(UINT commandId);

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  HWND GetDlgItem(int id) const;
  bool Show(int showCommand);
  void SetCaption(const std::string& text);
  std::string GetCaption() const;
  RECT GetWindowRect() const;
  RECT GetClientRect() const;
  bool MoveWindow(int x, int y, int width, int height, bool repaint);
  void Invalidate(bool erase = true);
  bool SetTimer(UINT_PTR id, UINT milliseconds);
  bool KillTimer(UINT_PTR id);
  // Moves the window, keeping its size and without repainting, centred over `outer` (screen
  // coordinates): left = outer left + outer width / 2 - own width / 2, top likewise, each half a
  // signed integer division.
  void CentreOver(const RECT& outer);
  // CentreOver the parent window's rectangle; nothing without a parent.
  void CentreOverParent();
  // Moves the window, keeping its size and without repainting, by as little as it takes to lie
  // inside `area` (screen coordinates); a window larger than the area keeps its left and top
  // edges on the area's, so that its caption and its first controls stay in reach.
  void MoveInside(const RECT& area);
  // The work area (the screen less the task bar) of the monitor the window lies most on.
  RECT GetWorkArea() const;
  // The extent of `text` in the window's font (WM_GETFONT; the system font when it has none).
  SIZE GetTextExtent(const std::string& text) const;

  TWindowAttr Attr;

 protected:
  virtual void SetupWindow();
  virtual void CleanupWindow() {}
  virtual bool Find(TEvent& event);
  // Every message of the window comes here first; overrides call the base for what they leave.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // What the window does with a message nobody handled.
  virtual LRESULT DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam);
  // The paint step of the standard paint handling (`EvPaint`).
  virtual void Paint(HDC dc, bool erase, const RECT& area) {}
  LRESULT EvPaint(WPARAM, LPARAM);
  LRESULT EvClose(WPARAM, LPARAM);

  // The window class of windows made by Create; classes are registered on first use.
  virtual const char* GetClassName() const { return "OwlWindow"; }
  virtual void GetWindowClass(WNDCLASSEXA& windowClass) const;
  // Creates the handle; overrides create system classes or dialogs. The object is attached on
  // the window's first message.
  virtual HWND PerformCreate();
  // Binds this object to an existing window (a template control), routing its messages here.
  void Attach(HWND handle);
  // Marks this object as the control `id` of its parent's template: the parent's setup
  // attaches it instead of creating it.
  void BindToTemplateControl(int id);

  static LRESULT CALLBACK StandardWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
  // Binds the object being created to `handle` on the window's first message.
  static void BeginCreation(TWindow* window);
  void Bind(HWND handle);
  bool RegisterClassOnce() const;

 private:
  friend class TDialog;
  void Unbind();
  void CreateChildren();
  // Moves the window's top left corner to this screen point, keeping its size, without repainting.
  void MoveTopLeftTo(int left, int top);

  HWND handle_ = nullptr;
  WNDPROC previousProc_ = nullptr;  // of an attached system-class window
  TWindow* parent_ = nullptr;
  std::vector<TWindow*> children_;
  std::string title_;
  bool autoCreate_ = true;
  bool templateControl_ = false;
};

}  // namespace owl
