// The application object: builds the frame and owns the one program-wide search flag.
#pragma once

#include "platform/owl/application.h"
#include "winbase/search_guard.h"

// `SearchInProgress` comes with SearchState: the windows below the application reach the flag
// through it, never through this class.
class TApp : public owl::TApplication, public SearchState {
 public:
  TApp();
  ~TApp() override;

 protected:
  void InitMainWindow() override;
};
