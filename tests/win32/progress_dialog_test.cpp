// The progress dialog on its own: the gauges on the hidden frames, "Idle..." and 0 at every
// creation, clamped values, and Abort (or any other close) posting the stop request only.
#include <windows.h>

#include <gtest/gtest.h>

#include "search_fixture.h"
#include "searchwin/QuarrixFileSearch.h"
#include "winbase/resource.h"

namespace {

// Gives a window's rectangle in the client coordinates of the dialog, so that two controls can be
// compared with EqualRect. A null source window means screen coordinates, and the count of 2
// covers the corners of the RECT, which lies in memory as two POINTs.
RECT ClientRectOf(HWND window, HWND dialog) {
  RECT rect;
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

class ProgressDialog : public SearchWindowTest {
 protected:
  void SetUp() override {
    SearchWindowTest::SetUp();
    WriteCabinet({{"NEWS", "News"}});
  }
};

TEST_F(ProgressDialog, EachCreationPlacesTheGaugesAndStartsIdle) {
  QuarrixFileSearch& dialog = OpenSearchWindow();
  AbortDialog& progress = *dialog.Progress;
  EXPECT_FALSE(progress.IsWindow()) << "no window until a search";
  // The second round is the real check of the reset: the first one ends with the caption "News",
  // 40 and 70 in the gauges and an advanced animation frame, and a creation that kept any of the
  // values checked here would fail.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(progress.Create());
    HWND window = progress.GetHandle();
    EXPECT_EQ(WindowText(window), "Search Progress");
    const RECT folderFrame = ClientRectOf(GetDlgItem(window, IDC_PROGRESS_FOLDER_GAUGE_FRAME), window);
    const RECT totalFrame = ClientRectOf(GetDlgItem(window, IDC_PROGRESS_TOTAL_GAUGE_FRAME), window);
    const RECT folderGauge = ClientRectOf(GetDlgItem(window, IDC_PROGRESS_FOLDER_GAUGE), window);
    const RECT totalGauge = ClientRectOf(GetDlgItem(window, IDC_PROGRESS_TOTAL_GAUGE), window);
    EXPECT_TRUE(EqualRect(&folderFrame, &folderGauge));
    EXPECT_TRUE(EqualRect(&totalFrame, &totalGauge));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, IDC_PROGRESS_FOLDER_GAUGE_FRAME)));
    EXPECT_EQ(WindowText(GetDlgItem(window, IDC_PROGRESS_FOLDER_GAUGE)), "Idle...");
    EXPECT_EQ(progress.FolderGauge->GetValue(), 0);
    EXPECT_EQ(progress.TotalGauge->FormattedCaption(), "0%");
    int low = -1, high = -1;
    progress.TotalGauge->GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 100);
    EXPECT_EQ(progress.FileAnimation->GetFrame(), 1);
    EXPECT_EQ(progress.FolderAnimation->GetFrame(), 1);

    // Leave a state behind for the next creation to reset.
    progress.FolderGauge->SetCaption("News");
    progress.SetFolderProgress(40);
    progress.SetTotalProgress(70);
    progress.FileAnimation->AdvanceFrame();
    progress.Destroy(IDCANCEL);
    EXPECT_FALSE(progress.IsWindow());
  }
}

TEST_F(ProgressDialog, ValuesAreClampedToTheRange) {
  QuarrixFileSearch& dialog = OpenSearchWindow();
  AbortDialog& progress = *dialog.Progress;
  ASSERT_TRUE(progress.Create());
  // The values lie on both sides of 0 and 100 and on the limits themselves; -32768 is the smallest
  // std::int16_t. The value 150 must show as 100 and "100%", not be ignored or wrapped.
  const struct {
    std::int16_t value;
    int shown;
    const char* caption;
  } cases[] = {{-5, 0, "0%"}, {0, 0, "0%"}, {37, 37, "37%"}, {100, 100, "100%"}, {150, 100, "100%"}, {-32768, 0, "0%"}};
  for (const auto& c : cases) {
    progress.SetTotalProgress(c.value);
    progress.SetFolderProgress(c.value);
    EXPECT_EQ(progress.TotalGauge->GetValue(), c.shown) << c.value;
    EXPECT_EQ(progress.TotalGauge->FormattedCaption(), c.caption) << c.value;
    EXPECT_EQ(progress.FolderGauge->GetValue(), c.shown) << c.value;
  }
  progress.Destroy(IDCANCEL);
}

TEST_F(ProgressDialog, AbortAndTheOtherClosesOnlyPostTheStopRequest) {
  const struct {
    const char* how;
    std::function<void(HWND)> press;
    int times;
  } cases[] = {
      {"Abort", [](HWND w) { Click(w, IDC_PROGRESS_ABORT); }, 1},
      {"Abort twice", [](HWND w) { Click(w, IDC_PROGRESS_ABORT); }, 2},
      {"system menu Close", [](HWND w) { SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0); }, 1},
      {"Escape", [](HWND w) { SendMessageA(w, WM_COMMAND, IDCANCEL, 0); }, 1},
  };
  for (const auto& c : cases) {
    QuarrixFileSearch& dialog = OpenSearchWindow();
    AbortDialog& progress = *dialog.Progress;
    ASSERT_TRUE(progress.Create());
    for (int i = 0; i < c.times; ++i) c.press(progress.GetHandle());
    // The close has only queued its message, so the flag stays 0 until the loop below dispatches
    // it. A handler that set it directly would fail here.
    EXPECT_EQ(dialog.StopRequested, 0) << c.how << ": posted, not sent";
    MSG posted;
    int requests = 0;
    // Each request is looked at first with PM_NOREMOVE, then taken out by the same filter and
    // dispatched by hand. The filter leaves other messages of the window in the queue. Two presses
    // of Abort queue two requests, but the flag is 1 after both, not 2.
    while (PeekMessageA(&posted, dialog.GetHandle(), WM_USER + 2, WM_USER + 2, PM_NOREMOVE | PM_NOYIELD)) {
      EXPECT_EQ(posted.wParam, 0u);
      EXPECT_EQ(posted.lParam, 0);
      ++requests;
      PeekMessageA(&posted, dialog.GetHandle(), WM_USER + 2, WM_USER + 2, PM_REMOVE);
      DispatchMessageA(&posted);
    }
    EXPECT_EQ(requests, c.times) << c.how;
    EXPECT_EQ(dialog.StopRequested, 1) << c.how;
    // Closing must leave the window in place, so the test itself has to destroy it before the next
    // case.
    EXPECT_TRUE(progress.IsWindow()) << c.how << ": the run destroys it";
    progress.Destroy(IDCANCEL);
  }
  EXPECT_TRUE(seam_.boxes.empty());
}

}  // namespace
