/*
 * Draws a value as a proportional bar with a caption over it. Changes of range, value and caption
 * all end in Repaint, which either invalidates the window or, during a hold, notes that a repaint
 * is due. Paint covers the whole client area, background included, so the class has no brush and
 * erasing is answered without drawing, which avoids flicker.
 */
#include "platform/owl/gauge.h"

#include <algorithm>

namespace owl {

TGauge::TGauge(TWindow* parent, const char* captionFormat, int id, int x, int y, int width, int height, bool,
               int margin)
    : TControl(parent, id, captionFormat, x, y, width, height), margin_(margin) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
}

void TGauge::GetWindowClass(WNDCLASSEXA& windowClass) const {
  TControl::GetWindowClass(windowClass);
  windowClass.hbrBackground = nullptr;
}

void TGauge::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  // A maximum below the minimum is raised to it, because std::clamp requires its lower bound not
  // to exceed its upper one: SetRange(10, 5) gives the range 10 to 10 and the value 10.
  maximum_ = std::max(minimum, maximum);
  value_ = std::clamp(value_, minimum_, maximum_);
  Repaint();
}

void TGauge::GetRange(int& minimum, int& maximum) const {
  minimum = minimum_;
  maximum = maximum_;
}

void TGauge::SetValue(int value) {
  const int clamped = std::clamp(value, minimum_, maximum_);
  if (clamped == value_) return;
  value_ = clamped;
  Repaint();
}

void TGauge::HoldRepaint(bool hold) {
  // The flag must change before the Repaint below, which would otherwise only mark the change
  // again.
  held_ = hold;
  if (hold || !changedWhileHeld_) return;
  changedWhileHeld_ = false;
  Repaint();
}

// Without a window nothing needs invalidating: a later first paint reads the fields as they then
// stand.
void TGauge::Repaint() {
  if (held_)
    changedWhileHeld_ = true;
  else if (GetHandle())
    Invalidate(false);
}

std::string TGauge::FormattedCaption() const {
  const std::string format = GetCaption();
  std::string shown;
  for (size_t i = 0; i < format.size(); ++i) {
    // A percent sign at the very end has no letter after it and is copied as it is. At value 40,
    // "%d%% done" becomes "40% done".
    if (format[i] == '%' && i + 1 < format.size()) {
      const char next = format[i + 1];
      if (next == 'd' || next == 'i' || next == 'u') {
        shown += std::to_string(value_);
        ++i;
        continue;
      }
      if (next == '%') {
        shown += '%';
        ++i;
        continue;
      }
    }
    shown += format[i];
  }
  return shown;
}

bool TGauge::Find(TEvent& event) {
  static const TResponseTable table{
      Message(WM_PAINT, &TGauge::EvPaint),
      Message(WM_SETTEXT, &TGauge::EvSetText),
      Message(WM_ERASEBKGND, &TGauge::EvEraseBackground),
  };
  return table.Dispatch(*this, event) || TControl::Find(event);
}

LRESULT TGauge::EvSetText(WPARAM wParam, LPARAM lParam) {
  // The new text is handed to the default processing before the repaint is asked for, so that the
  // paint finds it in place.
  const LRESULT result = DefaultProcessing(WM_SETTEXT, wParam, lParam);
  Repaint();
  return result;
}

void TGauge::Paint(HDC dc, bool, const RECT&) {
  RECT box = GetClientRect();
  FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
  // BF_ADJUST shrinks the box to the inside of the border, so the margin is counted from there.
  DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  InflateRect(&box, -margin_ * GetSystemMetrics(SM_CXBORDER), -margin_ * GetSystemMetrics(SM_CYBORDER));
  const int span = maximum_ - minimum_;
  const int filled =
      span > 0 ? static_cast<int>(static_cast<long long>(box.right - box.left) * (value_ - minimum_) / span) : 0;
  RECT bar{box.left, box.top, box.left + filled, box.bottom};
  RECT rest{bar.right, box.top, box.right, box.bottom};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &bar, blue);
  DeleteObject(blue);

  const std::string caption = FormattedCaption();
  if (caption.empty()) return;
  HGDIOBJ oldFont =
      SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(::GetParent(GetHandle()), WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  // White letters over the bar, black beside it.
  const struct {
    RECT clip;
    COLORREF colour;
  } parts[] = {{bar, RGB(255, 255, 255)}, {rest, RGB(0, 0, 0)}};
  for (const auto& part : parts) {
    // Both passes draw the same text in the same box, so a letter that straddles the end of the
    // bar is split cleanly into two colours. The clip has to be undone after each pass: the two
    // areas do not overlap, and their intersection would hide the second.
    SaveDC(dc);
    IntersectClipRect(dc, part.clip.left, part.clip.top, part.clip.right, part.clip.bottom);
    SetTextColor(dc, part.colour);
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &box,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    RestoreDC(dc, -1);
  }
  SelectObject(dc, oldFont);
}

}  // namespace owl
