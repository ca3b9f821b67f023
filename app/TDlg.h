// The start-up splash window: centred on the screen, it closes itself about a second after it
// was set up. The frame keeps the object.
#pragma once

#include "platform/owl/dialog.h"

class TDlg : public owl::TDialog {
 public:
  TDlg(owl::TWindow* parent, int resourceId);

 protected:
  bool Find(owl::TEvent& event) override;
  void SetupWindow() override;

 private:
  LRESULT EvTimer(WPARAM timerId, LPARAM);
};
