// The application object: builds the frame and owns the one program-wide search flag.
#pragma once

#include <cstdint>

#include "platform/owl/application.h"

class TApp : public owl::TApplication {
 public:
  TApp();
  ~TApp() override;

  // 1 while a search runs in any search window; set and cleared only by the search run.
  int16_t SearchInProgress = 0;

 protected:
  void InitMainWindow() override;
};
