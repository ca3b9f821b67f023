// The one door through which the program reaches the user outside its own windows: every message
// box, beep, sound, file-open dialog and modal dialog run. Production code calls these functions
// and never the system functions behind them.
//
// With no handler installed each call does the real thing (the custom-control message box while
// the custom controls are on). A test installs a `SeamHandler` to see and answer every call while
// the real windows run:
//
//   struct Answers : owl::SeamHandler {
//     int MessageBox(HWND, const std::string& text, const std::string&, UINT) override { return IDOK; }
//     void ModalDialogReady(HWND dialog, int resourceId) override {
//       // The dialog is set up and its modal loop is running: read its controls, send it clicks
//       // (nested modal dialogs report here too, from inside that click), and end it.
//       SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
//     }
//   } answers;
//   owl::SeamInstaller installed(answers);   // uninstalled when it goes out of scope
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

namespace owl {

class SeamHandler {
 public:
  virtual ~SeamHandler() = default;
  // The button that closed the box (IDOK, IDYES, ...).
  virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;
  virtual void MessageBeep(UINT type) {}
  virtual BOOL SndPlaySound(const char* soundName, UINT flags) { return TRUE; }
  // Answer a file-open dialog: fill dialog.lpstrFile and return true for a confirmed choice, or
  // return false with extendedError set (0 for a plain cancel).
  virtual bool OpenFileName(OPENFILENAMEA& dialog, DWORD& extendedError) {
    extendedError = 0;
    return false;
  }
  // Called from inside the modal loop of every modal dialog once it has been set up. The
  // handler must end the dialog (a click on a closing button, or IDCANCEL) before returning or
  // later; a dialog left open keeps its modal loop running.
  virtual void ModalDialogReady(HWND dialog, int resourceId) = 0;
};

// Installs `handler` for the lifetime of this object, restoring the previous one afterwards.
class SeamInstaller {
 public:
  explicit SeamInstaller(SeamHandler& handler);
  ~SeamInstaller();
  SeamInstaller(const SeamInstaller&) = delete;
  SeamInstaller& operator=(const SeamInstaller&) = delete;

 private:
  SeamHandler* previous_;
};

namespace seam {

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
void MessageBeep(UINT type);
// sndPlaySound: `soundName` may be null (stops the current sound).
BOOL SndPlaySound(const char* soundName, UINT flags);
// GetOpenFileName; `extendedError` receives CommDlgExtendedError() when it returns false.
bool OpenFileName(OPENFILENAMEA& dialog, DWORD& extendedError);
// Told by every modal dialog when it is set up, from inside its modal loop.
void ModalDialogReady(HWND dialog, int resourceId);

}  // namespace seam
}  // namespace owl
