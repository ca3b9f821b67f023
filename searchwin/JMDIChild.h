// A search window: the fixed-size MDI child around one search dialog. It has no maximise box,
// shows icon 2, and once set up cannot be resized: its minimum and maximum sizes are both the
// outer size it had after shrinking around the dialog. It opens inside the MDI client area (its
// dialog gives up result rows when the area is lower than the template, see QuarrixFileSearch).
#pragma once

#include <cstdint>

#include "platform/owl/mdi_child.h"

class JMDIChild : public owl::TMDIChild {
 public:
  JMDIChild(owl::TMDIClient& parent, const char* title, owl::TWindow* clientWindow, bool shrinkToClient);

  std::int16_t MinTrackWidth = 0;
  std::int16_t MinTrackHeight = 0;
  std::int16_t MaxWidth = 0;
  std::int16_t MaxHeight = 0;

 protected:
  bool Find(owl::TEvent& event) override;
  void SetupWindow() override;

 private:
  LRESULT EvGetMinMaxInfo(WPARAM, LPARAM info);
};
