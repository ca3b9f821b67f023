// A four-frame picture in place of a static control of a dialog template. Frame 1 is the
// resting picture; AdvanceFrame cycles 2, 3, 4, 2, ... and only ResetFrame or SetFrame bring
// frame 1 back. Each paint is one 64 x 64 block copy of the current frame's bitmap to the
// control's corner; the control's template text is never drawn.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/owl/bitmap.h"
#include "platform/owl/static.h"

class TBitmapCtrl : public owl::TStatic {
 public:
  // `bitmapIds`: the program's bitmap resources of frames 1 to 4 (one id may repeat).
  TBitmapCtrl(owl::TWindow* parent, int resourceId, const std::array<std::int16_t, 4>& bitmapIds);
  ~TBitmapCtrl() override;

  void AdvanceFrame();
  void ResetFrame();
  // Any number is taken; one outside 1 to 4 paints frame 1's bitmap.
  void SetFrame(std::int16_t newFrame, bool repaint);
  std::int16_t GetFrame() const { return frame; }

 protected:
  bool Find(owl::TEvent& event) override;
  void SetupWindow() override;
  void Paint(HDC dc, bool erase, const RECT& area) override;

 private:
  void InvalidateOnce();

  std::array<std::unique_ptr<owl::TBitmap>, 4> frameBitmaps;
  std::array<std::int16_t, 4> frameIds;
  std::int16_t frame = 1;
  bool paintPending_ = false;  // invalidated since the last paint
};
