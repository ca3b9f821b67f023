// The main frame: menu 100, the control bar along the top, the status bar along the bottom,
// the MDI client between them, and the splash window shown at start-up.
#pragma once

#include "platform/owl/decorated_mdi_frame.h"

class TDlg;

class TWndw : public owl::TDecoratedMDIFrame {
 public:
  TWndw(const char* caption, int menuResId, owl::TMDIClient& client);
  ~TWndw() override;

  // The start-up splash window (dialog 7), a child of the frame; its window closes itself.
  TDlg* SplashDialog;

 protected:
  bool Find(owl::TEvent& event) override;
  void SetupWindow() override;

 private:
  void CmPreferences();
  void CmAbout();
};
