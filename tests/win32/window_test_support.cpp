/*
 * Lets a test play the user of the real windows. SeamRecorder logs message boxes, sounds and
 * dialogs and answers them from queues and drivers, which must be filled before the program asks.
 * RunningFrame starts the application, and the test then moves its messages along by pumping.
 */
#include "window_test_support.h"

#include "app/JMDIClient.h"
#include "app/TApp.h"
#include "app/TWndw.h"

SeamRecorder::SeamRecorder() : installer_(new owl::SeamInstaller(*this)) {}

SeamRecorder::~SeamRecorder() { delete installer_; }

int SeamRecorder::MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  boxes.push_back({owner, text, caption, type});
  if (boxAnswers_.empty()) return IDOK;
  const int answer = boxAnswers_.front();
  boxAnswers_.pop_front();
  return answer;
}

BOOL SeamRecorder::SndPlaySound(const char* soundName, UINT flags) {
  sounds.push_back({soundName ? soundName : "", flags});
  return TRUE;
}

bool SeamRecorder::OpenFileName(OPENFILENAMEA& dialog, DWORD& extendedError) {
  fileOpenTitles.push_back(dialog.lpstrTitle ? dialog.lpstrTitle : "");
  // No error together with a false result reads as a cancelled dialog.
  extendedError = 0;
  if (fileAnswers_.empty()) return false;
  const std::string path = fileAnswers_.front();
  fileAnswers_.pop_front();
  // lstrcpynA cuts the path to nMaxFile - 1 characters and adds the zero, so it stays within the
  // dialog's buffer.
  lstrcpynA(dialog.lpstrFile, path.c_str(), static_cast<int>(dialog.nMaxFile));
  return true;
}

void SeamRecorder::ModalDialogReady(HWND dialog, int resourceId) {
  modals.push_back(resourceId);
  auto driver = drivers_.find(resourceId);
  if (driver == drivers_.end()) {
    undrivenModals.push_back(resourceId);
    // Nobody else would close this dialog, and its modal loop would hold up the test.
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  driver->second(dialog);
}

RunningFrame::RunningFrame(int showCommand) : app_(new TApp) {
  // Must come before InitInstance, which shows the frame with it.
  app_->nCmdShow = showCommand;
  started_ = app_->InitInstance();
  Pump();
}

RunningFrame::~RunningFrame() {
  if (HWND frame = FrameHandle()) DestroyWindow(frame);
  // The quit message that the frame's end posts must not reach the next test's loop.
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  // Deleted last, because destroying the frame and dispatching leftover messages may still reach
  // the application's objects.
  delete app_;
}

TWndw& RunningFrame::Frame() const { return static_cast<TWndw&>(*app_->GetMainWindow()); }

JMDIClient& RunningFrame::Client() const { return static_cast<JMDIClient&>(*Frame().GetClientWindow()); }

HWND RunningFrame::FrameHandle() const { return app_->GetMainWindow() ? app_->GetMainWindow()->GetHandle() : nullptr; }

void RunningFrame::Pump() const {
  app_->PumpWaitingMessages();
  app_->IdleAction(0);
}

bool RunningFrame::PumpUntil(const std::function<bool()>& done, int limitMilliseconds) const {
  const DWORD start = GetTickCount();
  while (!done()) {
    // The unsigned difference survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 it is 32.
    if (static_cast<int>(GetTickCount() - start) > limitMilliseconds) return done();
    Pump();
    // Wakes early for input, but after 10 ms at the latest, so a condition that no message
    // announces is asked again too.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

void Click(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string WindowText(HWND window) {
  // The extra byte is for the zero GetWindowTextA writes; the resize drops it again.
  std::string text(GetWindowTextLengthA(window) + 1, '\0');
  text.resize(GetWindowTextA(window, text.data(), static_cast<int>(text.size())));
  return text;
}

bool IsAbove(HWND upper, HWND lower) {
  // GW_HWNDNEXT goes down through siblings only, so windows of different parents give false.
  for (HWND window = GetWindow(upper, GW_HWNDNEXT); window; window = GetWindow(window, GW_HWNDNEXT))
    if (window == lower) return true;
  return false;
}

std::string ControlText(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }

RECT WorkAreaOf(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcWork;
}
