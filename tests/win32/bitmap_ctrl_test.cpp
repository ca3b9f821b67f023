// The four-frame picture: the frame cycle, SetFrame with and without repaint, and what a paint
// puts on the screen, read back pixel by pixel against the program's bitmaps.
#include <windows.h>

#include <gtest/gtest.h>

#include "search_fixture.h"
#include "searchwin/QuarrixFileSearch.h"
#include "winbase/resource.h"

namespace {

// Whether the top-left 32 x 32 pixels of `control` on the screen are the bitmap `resourceId`.
bool Shows(HWND control, int resourceId) {
  // Carries out a paint that is already pending and does nothing when no part of the window is
  // invalid. A frame set without repaint therefore still compares as the old picture.
  UpdateWindow(control);
  HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceId));
  HDC screen = GetDC(control);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  bool same = true;
  // `same` is part of both loop conditions, so the first differing pixel ends the comparison.
  for (int y = 0; y < 32 && same; ++y)
    for (int x = 0; x < 32 && same; ++x) same = GetPixel(screen, x, y) == GetPixel(memory, x, y);
  // The bitmap has to leave the memory DC before it can be deleted.
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(control, screen);
  DeleteObject(bitmap);
  return same;
}

class BitmapCtrl : public SearchWindowTest {
 protected:
  void SetUp() override {
    SearchWindowTest::SetUp();
    WriteCabinet({{"NEWS", "News"}});
    dialog_ = &OpenSearchWindow();
    ASSERT_TRUE(dialog_->Progress->Create());
    // The pixels are read from the screen, so the progress window has to be visible and above the
    // others; its place and size stay as they are.
    SetWindowPos(dialog_->Progress->GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    program_->Pump();
  }
  void TearDown() override {
    // The progress window goes first, while the search window that holds it still exists.
    dialog_->Progress->Destroy(IDCANCEL);
    SearchWindowTest::TearDown();
  }
  QuarrixFileSearch* dialog_ = nullptr;
};

// Frame 1 is only the resting picture: the cycle leaves it at the first advance and wraps from 4
// to 2, and ResetFrame brings it back.
TEST_F(BitmapCtrl, AdvanceCyclesTwoThreeFourAndNeverBackToOne) {
  TBitmapCtrl& picture = *dialog_->Progress->FileAnimation;
  const std::int16_t expected[] = {2, 3, 4, 2, 3, 4, 2};
  for (std::int16_t frame : expected) {
    picture.AdvanceFrame();
    EXPECT_EQ(picture.GetFrame(), frame);
  }
  picture.ResetFrame();
  EXPECT_EQ(picture.GetFrame(), 1);
  // The wrap happens at 4 itself, not above it, so 7 goes on to 8 rather than to 2.
  picture.SetFrame(7, false);
  picture.AdvanceFrame();
  EXPECT_EQ(picture.GetFrame(), 8) << "a frame above 4 stays out of the cycle";
}

TEST_F(BitmapCtrl, EachFramePaintsItsBitmapAndAnOutOfRangeFramePaintsFrameOne) {
  TBitmapCtrl& file = *dialog_->Progress->FileAnimation;
  HWND fileWindow = file.GetHandle();
  EXPECT_TRUE(Shows(fileWindow, IDB_BOOK_STACK));
  EXPECT_FALSE(Shows(fileWindow, IDB_BOOK_OPEN_1)) << "the pictures can be told apart";
  // These are frames 2, 3, 4 and 2 again, as each pass advances once from frame 1.
  const int cycle[] = {IDB_BOOK_OPEN_1, IDB_BOOK_OPEN_2, IDB_BOOK_OPEN_3, IDB_BOOK_OPEN_1};
  for (int bitmap : cycle) {
    file.AdvanceFrame();
    EXPECT_TRUE(Shows(fileWindow, bitmap)) << bitmap;
  }
  file.SetFrame(9, true);
  EXPECT_TRUE(Shows(fileWindow, IDB_BOOK_STACK));

  TBitmapCtrl& folder = *dialog_->Progress->FolderAnimation;
  EXPECT_TRUE(Shows(folder.GetHandle(), IDB_CABINET_UPPER_OPEN));
  // Frames 2 and 4 share the closed cabinet, so the four frames need three bitmaps. Frame 1 comes
  // last to show that it can be painted again after the others.
  const struct {
    std::int16_t frame;
    int bitmap;
  } frames[] = {
      {2, IDB_CABINET_CLOSED}, {3, IDB_CABINET_LOWER_OPEN}, {4, IDB_CABINET_CLOSED}, {1, IDB_CABINET_UPPER_OPEN}};
  for (const auto& f : frames) {
    folder.SetFrame(f.frame, true);
    EXPECT_TRUE(Shows(folder.GetHandle(), f.bitmap)) << f.frame;
  }
}

TEST_F(BitmapCtrl, SetFrameWithoutRepaintShowsAtTheNextPaint) {
  TBitmapCtrl& picture = *dialog_->Progress->FileAnimation;
  HWND window = picture.GetHandle();
  ASSERT_TRUE(Shows(window, IDB_BOOK_STACK));
  picture.SetFrame(3, false);
  EXPECT_TRUE(Shows(window, IDB_BOOK_STACK)) << "not repainted yet";
  // Marks the window for painting; the UpdateWindow inside Shows then paints frame 3.
  InvalidateRect(window, nullptr, FALSE);
  EXPECT_TRUE(Shows(window, IDB_BOOK_OPEN_2));
}

}  // namespace
