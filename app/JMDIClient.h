// The MDI client of the frame: the search windows live here, numbered by SearchCount.
#pragma once

#include <cstdint>

#include "platform/owl/mdi_client.h"

class JMDIClient : public owl::TMDIClient {
 public:
  JMDIClient();
  ~JMDIClient() override;

  // The number of the next search window; never lowered.
  int16_t SearchCount = 0;

 protected:
  bool Find(owl::TEvent& event) override;

 private:
  void CmCabinetSearch();
};
