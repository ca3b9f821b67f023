// Helpers for tests that drive the real windows under Wine.
//
//   SeamRecorder seam;                       // installed for its lifetime: records and answers
//   seam.OnModal(IDD_ABOUT, [&](HWND about) { ...read controls...; Click(about, IDOK); });
//   RunningFrame program;                    // TApp started as the program starts, no endless loop
//   program.PumpUntil([&] { return !seam.modals.empty(); });
//
// RunningFrame's destructor destroys the frame and the application, so every test starts from
// the same state. Tests that write quarrix.ini clean it up themselves.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/owl/seam.h"

class TApp;
class TWndw;
class JMDIClient;

class SeamRecorder : public owl::SeamHandler {
 public:
  struct Box {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
  };
  struct Sound {
    std::string name;  // empty: the stop call
    UINT flags;
  };

  SeamRecorder();
  ~SeamRecorder() override;

  // The answers to the next message boxes, in order; when they run out, boxes answer IDOK.
  void AnswerBoxes(std::initializer_list<int> answers) { boxAnswers_.insert(boxAnswers_.end(), answers); }
  // Drives the modal dialog with `resourceId` each time one is set up. A modal dialog with no
  // driver is ended with IDCANCEL and listed in `undrivenModals`.
  void OnModal(int resourceId, std::function<void(HWND)> driver) { drivers_[resourceId] = std::move(driver); }
  // The next file-open dialog confirms `path`; without an answer it is cancelled.
  void AnswerFileOpen(const std::string& path) { fileAnswers_.push_back(path); }

  std::vector<Box> boxes;
  std::vector<UINT> beeps;
  std::vector<Sound> sounds;
  std::vector<int> modals;  // resource ids of the modal dialogs set up, in order
  std::vector<int> undrivenModals;
  std::vector<std::string> fileOpenTitles;

  int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
  void MessageBeep(UINT type) override { beeps.push_back(type); }
  BOOL SndPlaySound(const char* soundName, UINT flags) override;
  bool OpenFileName(OPENFILENAMEA& dialog, DWORD& extendedError) override;
  void ModalDialogReady(HWND dialog, int resourceId) override;

 private:
  owl::SeamInstaller* installer_;
  std::deque<int> boxAnswers_;
  std::deque<std::string> fileAnswers_;
  std::map<int, std::function<void(HWND)>> drivers_;
};

// The program's application object, started like the program (InitMainWindow, frame created and
// shown with `showCommand`) but with the message loop replaced by explicit pumping.
class RunningFrame {
 public:
  explicit RunningFrame(int showCommand = SW_SHOWNORMAL);
  ~RunningFrame();
  RunningFrame(const RunningFrame&) = delete;
  RunningFrame& operator=(const RunningFrame&) = delete;

  bool Started() const { return started_; }
  TApp& App() const { return *app_; }
  TWndw& Frame() const;
  JMDIClient& Client() const;
  HWND FrameHandle() const;

  // Processes waiting messages and the idle-time work (command enabling), once.
  void Pump() const;
  // Pumps until `done` or until `limitMilliseconds` have passed; returns `done()`.
  bool PumpUntil(const std::function<bool()>& done, int limitMilliseconds = 5000) const;

 private:
  TApp* app_;
  bool started_;
};

// Sends the click of the button `id` of `dialog` (its parent sees BN_CLICKED).
void Click(HWND dialog, int id);
std::string WindowText(HWND window);
std::string ControlText(HWND dialog, int id);
// Whether `upper` stands above `lower` in the window order.
bool IsAbove(HWND upper, HWND lower);
// The work area of the monitor `window` lies most on.
RECT WorkAreaOf(HWND window);
