/*
 * Runs a GUI program from its first window to its exit code. Run creates and shows the main
 * window, then loops: waiting messages are dispatched first, idle work runs when the queue is
 * empty, and the thread sleeps once that work reports it is done. The current application is a
 * file-wide pointer that each object saves and restores, so nested applications must end in
 * reverse order.
 */
#include "platform/owl/application.h"

#include "platform/bwcc/bwcc.h"
#include "platform/ctl3d/ctl3d.h"
#include "platform/owl/dialog.h"
#include "platform/owl/frame_window.h"
#include "platform/owl/mdi_client.h"

namespace owl {
namespace {

TApplication* currentApplication = nullptr;

int StartupShowCommand() {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  GetStartupInfoA(&startup);
  return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
}

}  // namespace

TApplication::TApplication(const char* name)
    : nCmdShow(StartupShowCommand()),
      name_(name ? name : ""),
      instance_(GetModuleHandleA(nullptr)),
      previous_(currentApplication) {
  currentApplication = this;
}

// The window goes first, while the control libraries are still registered and Current() still
// answers this object.
TApplication::~TApplication() {
  delete mainWindow_;
  if (bwccOn_) bwcc::Unregister(instance_);
  if (ctl3dOn_) ctl3d::Unregister(instance_);
  currentApplication = previous_;
}

TApplication* TApplication::Current() { return currentApplication; }

TWindow* TApplication::GetMainWindowObject() const { return mainWindow_; }

void TApplication::SetMainWindow(TFrameWindow* window) { mainWindow_ = window; }

void TApplication::EnableBWCC(bool on) {
  if (on == bwccOn_) return;
  // The comma expression unregisters and yields false. A failed Register also leaves the flag
  // false, so a later call tries again and the destructor unregisters nothing.
  bwccOn_ = on ? bwcc::Register(instance_) : (bwcc::Unregister(instance_), false);
}

void TApplication::EnableCtl3d(bool on) {
  if (on == ctl3dOn_) return;
  ctl3dOn_ = on ? ctl3d::Register(instance_) : (ctl3d::Unregister(instance_), false);
}

bool TApplication::InitInstance() {
  InitMainWindow();
  if (!mainWindow_ || !mainWindow_->Create()) return false;
  mainWindow_->Show(nCmdShow);
  return true;
}

int TApplication::Run() {
  if (!InitInstance()) return -1;
  return MessageLoop();
}

// Climbs from the target window through its parents, so a key typed in a control reaches the
// dialog or MDI client around it. True means the message is used up and must not be dispatched.
bool TApplication::PreProcessMessage(MSG& message) {
  for (HWND window = message.hwnd; window; window = GetParent(window)) {
    TWindow* object = TWindow::FromHandle(window);
    if (auto* client = dynamic_cast<TMDIClient*>(object)) {
      if (TranslateMDISysAccel(client->GetHandle(), &message)) return true;
    } else if (dynamic_cast<TDialog*>(object)) {
      if (IsDialogMessageA(window, &message)) return true;
    }
    // For an owned popup GetParent returns the owner, so the walk ends at the first window that is
    // no child.
    if (!(GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) break;
  }
  return false;
}

void TApplication::DispatchQueuedMessage(MSG& message) {
  if (PreProcessMessage(message)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

void TApplication::PumpWaitingMessages(bool paint) {
  // Without paint, WM_PAINT stays queued for a later pump; 0 filters nothing.
  const UINT kinds = paint ? 0 : PM_QS_INPUT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;
  MSG message;
  bool dispatched = false;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | kinds)) {
    if (message.message == WM_QUIT) {
      // Posted again because PM_REMOVE took it out: the outer MessageLoop must still see it to
      // end.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    DispatchQueuedMessage(message);
    dispatched = true;
  }
  // A click on the frame while a search lets messages through must not bury its progress dialog.
  if (dispatched && mainWindow_) mainWindow_->KeepOwnedWindowsAbove();
}

bool TApplication::IdleAction(long idleCount) {
  if (!mainWindow_ || !mainWindow_->GetHandle()) return false;
  // The window order is final once the waiting messages (and the window system's events behind
  // them) are done: the frame just shown or clicked has come up by now.
  if (idleCount == 0) mainWindow_->KeepOwnedWindowsAbove();
  return mainWindow_->IdleAction(idleCount);
}

int TApplication::MessageLoop() {
  MSG message;
  long idleCount = 0;
  for (;;) {
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
      idleCount = 0;
      DispatchQueuedMessage(message);
      continue;
    }
    if (IdleAction(idleCount++)) continue;
    WaitMessage();
  }
}

}  // namespace owl
