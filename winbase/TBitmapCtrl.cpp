#include "winbase/TBitmapCtrl.h"

#include "platform/owl/memory_dc.h"

namespace {

// The block copied per paint: larger than the 32 x 32 pictures, so that a control of any of
// the templates' sizes is covered; the control's window clips the rest.
constexpr int kBlockSize = 64;

}  // namespace

TBitmapCtrl::TBitmapCtrl(owl::TWindow* parent, int resourceId, const std::array<std::int16_t, 4>& bitmapIds)
    : owl::TStatic(parent, resourceId, 0), frameIds(bitmapIds) {}

// The bitmaps go with their unique pointers, before the base destructor runs.
TBitmapCtrl::~TBitmapCtrl() = default;

bool TBitmapCtrl::Find(owl::TEvent& event) {
  static const owl::TResponseTable table{
      owl::Message(WM_PAINT, &TBitmapCtrl::EvPaint),
  };
  return table.Dispatch(*this, event) || owl::TStatic::Find(event);
}

void TBitmapCtrl::SetupWindow() {
  owl::TStatic::SetupWindow();
  for (std::size_t i = 0; i < frameIds.size(); ++i)
    frameBitmaps[i] = std::make_unique<owl::TBitmap>(GetModule(), frameIds[i]);
  frame = 1;
  paintPending_ = false;  // a new window paints whole
}

void TBitmapCtrl::AdvanceFrame() {
  frame = frame == 4 ? 2 : static_cast<std::int16_t>(frame + 1);
  InvalidateOnce();
}

void TBitmapCtrl::ResetFrame() {
  frame = 1;
  InvalidateOnce();
}

void TBitmapCtrl::SetFrame(std::int16_t newFrame, bool repaint) {
  frame = newFrame;
  if (repaint) InvalidateOnce();
}

// A search advances the frame after every file, far more often than the control is painted:
// once invalid, the control stays so until its next paint, which shows the frame of that moment.
void TBitmapCtrl::InvalidateOnce() {
  if (paintPending_) return;
  Invalidate(false);
  paintPending_ = GetHandle() != nullptr;
}

// A bitmap that could not be loaded leaves the control unpainted (nothing is thrown). Where the
// block reaches beyond the 32 x 32 picture the program only copies; what shows there is what the
// system copies from outside the bitmap (under Wine nothing, so the erased background stays).
void TBitmapCtrl::Paint(HDC dc, bool, const RECT&) {
  paintPending_ = false;
  const int index = frame >= 2 && frame <= 4 ? frame - 1 : 0;
  const owl::TBitmap* bitmap = frameBitmaps[index].get();
  if (!bitmap || !bitmap->IsValid()) return;
  owl::TMemoryDC memory(dc);
  memory.SelectObject(*bitmap);
  memory.BitBltTo(dc, 0, 0, kBlockSize, kBlockSize, 0, 0, SRCCOPY);
}
