// The status bar: a message area (stretching) and, at the right, the mode indicators asked for,
// each showing its word ("CAPS", "NUM", "OVR") while its mode is on. The modes are read at
// idle time (`UpdateModeIndicators`).
#pragma once

#include <string>

#include "platform/owl/gadget_window.h"

namespace owl {

class TStatusBar : public TGadgetWindow {
 public:
  enum TModeIndicator { CapsLock = 1, NumLock = 2, Overtype = 4 };
  enum TBorderStyle { Recessed };

  TStatusBar(TWindow* parent, TBorderStyle style, unsigned modeIndicators, int fontPointSize = 8);

  void SetText(const std::string& text);
  std::string GetText() const;
  // The word an indicator shows now: its name while the mode is on, else empty.
  std::string GetModeIndicatorText(TModeIndicator indicator) const;
  void SetModeIndicator(TModeIndicator indicator, bool on);
  void UpdateModeIndicators();

 private:
  TTextGadget* IndicatorGadget(TModeIndicator indicator) const;

  TTextGadget* message_;
  TTextGadget* indicators_[3] = {};  // CapsLock, NumLock, Overtype
};

}  // namespace owl
