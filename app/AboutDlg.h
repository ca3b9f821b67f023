// The about box (dialog 22000): the version, copyright and build lines come from the program's
// version block, read anew each time the box opens.
#pragma once

#include "platform/owl/dialog.h"

namespace owl {
class TStatic;
}  // namespace owl

class AboutDlg : public owl::TDialog {
 public:
  AboutDlg(owl::TWindow* parent, int resourceId, HINSTANCE module);

 protected:
  void SetupWindow() override;

 private:
  void KeepTitleInsidePanel();

  HINSTANCE module_;
};
