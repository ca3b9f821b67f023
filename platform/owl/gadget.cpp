/*
 * Measures and draws the pieces of a gadget bar. A gadget has no window of its own: the owning
 * window asks for its desired size, assigns its bounds and later calls Paint, which draws from
 * those bounds. The setters change only fields, so a caller must also have the gadget's area
 * repainted. Font and module come from the window passed in.
 */
#include "platform/owl/gadget.h"

#include "platform/owl/gadget_window.h"

namespace owl {
namespace {

// Room around a button's bitmap, edges included, on each side.
constexpr int kButtonPadding = 4;
constexpr int kTextPadding = 4;

SIZE TextSize(const TGadgetWindow& window, const std::string& text) {
  // An empty text is measured as "Xg", a capital and a descender, so that it still yields the
  // height of a line.
  return TextExtent(window.GetFont(), text.empty() ? "Xg" : text);
}

}  // namespace

// The height of 0 makes TGadgetWindow::LayoutGadgets give the separator the full height between
// the margins.
SIZE TSeparatorGadget::GetDesiredSize(const TGadgetWindow&) const { return {size_ * GetSystemMetrics(SM_CXBORDER), 0}; }

TButtonGadget::TButtonGadget(int bitmapResId, UINT commandId, TType, bool enabled, TState state, bool)
    : bitmapResId_(bitmapResId), commandId_(commandId), enabled_(enabled), state_(state) {}

TButtonGadget::~TButtonGadget() {
  if (bitmap_) DeleteObject(bitmap_);
}

// Loads the bitmap on first use, as the module is known only through the window, and keeps it for
// the destructor to delete. After a failed load the next call tries again.
HBITMAP TButtonGadget::Bitmap(const TGadgetWindow& window) const {
  if (!bitmap_) bitmap_ = LoadBitmapA(window.GetModule(), MAKEINTRESOURCEA(bitmapResId_));
  return bitmap_;
}

// The zeroed info leaves a button without a bitmap as mere padding, 8 by 8 pixels; a bitmap of 16
// by 15 gives 24 by 23.
SIZE TButtonGadget::GetDesiredSize(const TGadgetWindow& window) const {
  BITMAP info{};
  if (HBITMAP bitmap = Bitmap(window)) GetObjectA(bitmap, sizeof(info), &info);
  return {info.bmWidth + 2 * kButtonPadding, info.bmHeight + 2 * kButtonPadding};
}

void TButtonGadget::Paint(HDC dc, const TGadgetWindow& window) {
  RECT box = GetBounds();
  FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &box, state_ == Down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  HBITMAP bitmap = Bitmap(window);
  if (!bitmap) return;
  BITMAP info{};
  GetObjectA(bitmap, sizeof(info), &info);
  const int shift = state_ == Down ? 1 : 0;
  const int x = box.left + kButtonPadding + shift;
  const int y = box.top + kButtonPadding + shift;
  if (enabled_) {
    HDC memory = CreateCompatibleDC(dc);
    // The old object must go back before the DC is deleted, so that bitmap_ is free for the next
    // paint and for DeleteObject.
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  } else {
    DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, x, y, info.bmWidth, info.bmHeight,
               DST_BITMAP | DSS_DISABLED);
  }
}

TTextGadget::TTextGadget(std::string widthSample) : widthSample_(std::move(widthSample)) {}

SIZE TTextGadget::GetDesiredSize(const TGadgetWindow& window) const {
  SIZE text = TextSize(window, widthSample_);
  // Width 0 leaves the width of a stretching gadget to the layout, while its height still counts
  // towards the bar's height.
  return {widthSample_.empty() ? 0 : text.cx + 2 * kTextPadding, text.cy + 2 * kTextPadding};
}

bool TTextGadget::SetText(const std::string& text) {
  if (text == text_) return false;
  text_ = text;
  return true;
}

void TTextGadget::Paint(HDC dc, const TGadgetWindow& window) {
  RECT box = GetBounds();
  DrawEdge(dc, &box, BDR_SUNKENOUTER, BF_RECT);
  InflateRect(&box, -kTextPadding, -1);
  HGDIOBJ old = SelectObject(dc, window.GetFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawTextA(dc, text_.c_str(), static_cast<int>(text_.size()), &box,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (widthSample_.empty() ? DT_LEFT : DT_CENTER));
  SelectObject(dc, old);
}

}  // namespace owl
