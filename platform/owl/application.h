// The application object: one per program run. `Run` calls `InitMainWindow` (which must set the
// main window), creates the main window, shows it with `nCmdShow` and runs the message loop
// until the main window is destroyed; the result is the program's exit code.
//
// Tests start the program without the endless loop: `InitInstance()`, then
// `PumpWaitingMessages()` as often as needed, then destroy the main window.
#pragma once

#include <windows.h>

#include <string>

namespace owl {

class TWindow;
class TFrameWindow;

class TApplication {
 public:
  explicit TApplication(const char* name = nullptr);
  virtual ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // The application object of this process (the one most recently constructed and alive).
  static TApplication* Current();

  int Run();
  // InitMainWindow, then create and show the main window. False when there is none.
  bool InitInstance();
  int MessageLoop();
  // Processes every message waiting in the queue, then returns; usable from inside a handler.
  // A quit message is left in the queue for the message loop. With `paint` false only input,
  // posted, sent and timer messages are processed: windows keep what is invalid in them for the
  // next turn that paints.
  void PumpWaitingMessages(bool paint = true);
  // Idle-time work of the main window (command enabling of its decorations); true for more.
  virtual bool IdleAction(long idleCount);

  void SetMainWindow(TFrameWindow* window);
  TFrameWindow* GetMainWindow() const { return mainWindow_; }
  TWindow* GetMainWindowObject() const;
  HINSTANCE GetInstance() const { return instance_; }
  const std::string& GetName() const { return name_; }

  // The custom controls (window classes, grey dialogs, their message box; the default language
  // only) and the 3-D look.
  void EnableBWCC(bool on = true);
  void EnableCtl3d(bool on = true);

  // The show command of the main window: the one the program was started with, until changed.
  int nCmdShow;

 protected:
  virtual void InitMainWindow() {}

 private:
  // Modeless dialogs and MDI windows get their keyboard handling here.
  bool PreProcessMessage(MSG& message);
  // Keyboard handling first, else translated and sent to its window.
  void DispatchQueuedMessage(MSG& message);

  std::string name_;
  HINSTANCE instance_;
  TFrameWindow* mainWindow_ = nullptr;
  TApplication* previous_;
  bool bwccOn_ = false;
  bool ctl3dOn_ = false;
};

}  // namespace owl
