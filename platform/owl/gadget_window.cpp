/*
 * Keeps a row of gadgets in insertion order, places them side by side and paints them below an
 * etched top line. Insert and WM_SIZE run the layout, which stores the bounds in the gadgets;
 * painting and invalidating then read them back. The font made in the constructor serves both
 * measuring and drawing, so the two agree.
 */
#include "platform/owl/gadget_window.h"

#include <algorithm>

namespace owl {

TGadgetWindow::TGadgetWindow(TWindow* parent, int fontPointSize) : TWindow(parent) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  HDC screen = GetDC(nullptr);
  // A negative height asks for the character height without internal leading, as point sizes are
  // meant: 8 points at 96 dots per inch give -11.
  const int height = -MulDiv(fontPointSize, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  font_ = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
}

TGadgetWindow::~TGadgetWindow() {
  // The window goes first, so that nothing paints with the font or the gadgets afterwards.
  if (IsWindow()) DestroyWindow(GetHandle());
  DeleteObject(font_);
}

void TGadgetWindow::GetWindowClass(WNDCLASSEXA& windowClass) const {
  TWindow::GetWindowClass(windowClass);
  // Windows takes a system colour as a class brush in the form of its index plus one, which keeps
  // index 0 apart from a null brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
}

// Takes ownership of `gadget`. Without a window there is no client area to divide, so the placing
// is left to WM_SIZE.
void TGadgetWindow::Insert(TGadget* gadget) {
  gadgets_.emplace_back(gadget);
  if (GetHandle()) {
    LayoutGadgets();
    Invalidate();
  }
}

int TGadgetWindow::GetDesiredHeight() const {
  int tallest = 0;
  for (const auto& gadget : gadgets_) tallest = std::max<int>(tallest, gadget->GetDesiredSize(*this).cy);
  return tallest + 2 * kMargin + 1;  // + the top line that parts the bar from the menu or client
}

void TGadgetWindow::LayoutGadgets() {
  const RECT area = GetClientRect();
  int fixedWidth = 0;
  int stretching = 0;
  for (const auto& gadget : gadgets_) {
    if (gadget->Stretches())
      ++stretching;
    else
      fixedWidth += gadget->GetDesiredSize(*this).cx;
  }
  // In a bar 300 wide with 96 taken by fixed gadgets, 300 - 4 - 96 = 200 are spare, and two
  // stretching gadgets get 100 each. A bar that is too narrow gives them 0, not a negative width.
  const int spare = std::max<int>(0, area.right - 2 * kMargin - fixedWidth);
  int x = kMargin;
  for (const auto& gadget : gadgets_) {
    const SIZE wanted = gadget->GetDesiredSize(*this);
    // The division is reached only for a stretching gadget, so `stretching` is at least 1 here.
    const int width = gadget->Stretches() ? spare / stretching : wanted.cx;
    const int top = 1 + kMargin;
    const int height = wanted.cy ? wanted.cy : area.bottom - top - kMargin;
    gadget->SetBounds({x, top, x + width, top + height});
    x += width;
  }
}

void TGadgetWindow::InvalidateGadget(const TGadget& gadget) {
  if (GetHandle()) InvalidateRect(GetHandle(), &gadget.GetBounds(), TRUE);
}

LRESULT TGadgetWindow::EvSize(WPARAM, LPARAM) {
  LayoutGadgets();
  // A new width can shift the gadgets to the right of a stretching one, so the whole bar is
  // repainted, not just the strip that came into view.
  Invalidate();
  return 0;
}

bool TGadgetWindow::Find(TEvent& event) {
  static const TResponseTable table{
      Message(WM_PAINT, &TGadgetWindow::EvPaint),
      Message(WM_SIZE, &TGadgetWindow::EvSize),
  };
  return table.Dispatch(*this, event) || TWindow::Find(event);
}

void TGadgetWindow::Paint(HDC dc, bool, const RECT&) {
  RECT area = GetClientRect();
  RECT line{area.left, area.top, area.right, area.top + 2};
  DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
  for (const auto& gadget : gadgets_) gadget->Paint(dc, *this);
}

}  // namespace owl
