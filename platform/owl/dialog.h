// A dialog built from a resource template of the program.
//
//   Modal:     MyDialog dialog(parent, IDD_X);  int result = dialog.Execute();   // IDOK, IDCANCEL, ...
//   Modeless:  dialog.Create(); dialog.Show(SW_SHOW); ... dialog.Destroy(IDCANCEL);
//   Child:     a WS_CHILD template created inside its parent (the client of an MDI child).
//
// Control objects constructed with the dialog as parent and a template control id are attached
// during the dialog's setup (`SetupWindow`, on WM_INITDIALOG; overrides call the base first).
// Dialogs are never auto-created by their parent. IDOK runs `CmOk` (CanClose, then close with
// IDOK); IDCANCEL, Escape and the system menu's Close run `CmCancel` (close with IDCANCEL, no
// close query). Closing a modal dialog ends `Execute` with the result; closing a modeless one
// destroys its window and keeps the object for the next `Create`.
//
// A popup dialog (modal or modeless) is kept inside the work area of the monitor it opens on:
// after its setup, wherever the template or the setup placed it, it is moved just as far as it
// takes (TWindow::MoveInside).
//
// Every modal run goes through the test seam: once set up, from inside its modal loop, the
// dialog is reported to seam::ModalDialogReady with its handle and resource id.
#pragma once

#include "platform/owl/window.h"

namespace owl {

class TDialog : public TWindow {
 public:
  TDialog(TWindow* parent, int resourceId);

  int Execute();
  bool Create() override;
  void CloseWindow(int result = IDOK) override;
  void Destroy(int result = IDCANCEL) override;

  int GetResourceId() const { return resourceId_; }
  bool IsModal() const { return modal_; }

 protected:
  bool Find(TEvent& event) override;
  LRESULT DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void CmOk();
  virtual void CmCancel();
  LRESULT EvClose(WPARAM, LPARAM);

 private:
  static INT_PTR CALLBACK DialogProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT EvModalReady(WPARAM, LPARAM);

  int resourceId_;
  bool modal_ = false;
};

}  // namespace owl
