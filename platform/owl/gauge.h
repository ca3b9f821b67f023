// A gauge: a solid blue bar in a sunken border, in proportion to its value within its range,
// with its caption centred over it. The caption is a format: "%d" (or "%i", "%u") stands for the
// value and "%%" for a percent sign; any other text, a "%" included, is shown as it stands, so a
// caption can never read beyond the value (a "%s" shows as "%s").
#pragma once

#include <string>

#include "platform/owl/control.h"

namespace owl {

class TGauge : public TControl {
 public:
  // `margin`: the room between border and bar, in window-border widths.
  TGauge(TWindow* parent, const char* captionFormat, int id, int x, int y, int width, int height,
         bool isHorizontal = true, int margin = 1);

  void SetRange(int minimum, int maximum);
  void GetRange(int& minimum, int& maximum) const;
  // Clamped to the range; repaints only when the clamped value differs from the current one.
  void SetValue(int value);
  // While held, a change of value, range or caption asks for no repaint; the release asks for
  // one when anything changed. Under Wine each request is a round trip to the server, and a
  // search changes the value after every file, far more often than it lets windows paint.
  void HoldRepaint(bool hold);
  int GetValue() const { return value_; }
  // The caption as shown for the current value.
  std::string FormattedCaption() const;

 protected:
  bool Find(TEvent& event) override;
  void Paint(HDC dc, bool erase, const RECT& area) override;
  const char* GetClassName() const override { return "OwlGauge"; }
  void GetWindowClass(WNDCLASSEXA& windowClass) const override;

 private:
  LRESULT EvSetText(WPARAM, LPARAM);
  LRESULT EvEraseBackground(WPARAM, LPARAM) { return 1; }
  void Repaint();

  int minimum_ = 0;
  int maximum_ = 100;
  int value_ = 0;
  int margin_;
  bool held_ = false;
  bool changedWhileHeld_ = false;
};

}  // namespace owl
