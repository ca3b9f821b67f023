// The gauge, the custom controls and the file-open dialog wrapper.
#include <windows.h>
#include <cderr.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/bwcc/bwcc.h"
#include "platform/owl/application.h"
#include "platform/owl/dialog.h"
#include "platform/owl/file_open_dialog.h"
#include "platform/owl/gauge.h"
#include "winbase/resource.h"
#include "window_test_support.h"

namespace {

// Judges the owl controls by what Win32 itself reports: update regions, control sizes,
// device-context colours and the OPENFILENAMEA that reaches the seam. Both fixtures switch on the
// custom control classes in SetUp, before a dialog window is made. A SeamRecorder stands in for
// the user by running a callback inside a modal run or answering a file dialog. The gauge tests
// validate the window, make one change and then ask whether it left an update region, so the
// painting of an earlier step is not counted.
class GaugeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.EnableBWCC();
    // The gauge object is made before the dialog has a window; its own window follows in
    // dialog.Create(). No test deletes it, as it belongs to the parent passed here.
    gauge = new owl::TGauge(&dialog, "%d%%", IDC_PROGRESS_TOTAL_GAUGE, 10, 10, 120, 20, true, 2);
  }
  // GoogleTest runs this even when an ASSERT ended the test early, so the window goes while app,
  // seam and dialog still exist.
  void TearDown() override { dialog.Destroy(); }
  // GetUpdateRect only asks: the region stays until the window is painted or validated, so a test
  // may call this twice in a row.
  bool NeedsPaint() const {
    RECT update;
    return GetUpdateRect(gauge->GetHandle(), &update, FALSE) != FALSE;
  }
  owl::TApplication app;
  SeamRecorder seam;
  owl::TDialog dialog{nullptr, IDD_SEARCH_PROGRESS};
  owl::TGauge* gauge;
};

TEST_F(GaugeTest, ValueIsClampedAndRepaintsOnlyWhenItChanges) {
  gauge->SetValue(70);
  EXPECT_EQ(gauge->GetValue(), 70) << "kept before the window exists";
  ASSERT_TRUE(dialog.Create());
  ASSERT_TRUE(gauge->IsWindow()) << "created with its dialog";
  EXPECT_EQ(GetDlgCtrlID(gauge->GetHandle()), IDC_PROGRESS_TOTAL_GAUGE);
  // Does the painting left over from creation at once, before the range is set.
  UpdateWindow(gauge->GetHandle());
  gauge->SetRange(0, 100);
  UpdateWindow(gauge->GetHandle());

  // Each row starts from the value the row before it left. From 70, -5 is clamped to 0 and
  // repaints; -1 is clamped to 0 again, so nothing changes; 150 becomes 100, and a further 100 is
  // no change. The comparison is therefore made after clamping, not on the argument.
  const struct {
    int set;
    int shown;
    bool repaints;
  } steps[] = {{70, 70, false}, {-5, 0, true}, {-1, 0, false}, {150, 100, true}, {100, 100, false}, {42, 42, true}};
  for (const auto& step : steps) {
    ValidateRect(gauge->GetHandle(), nullptr);
    gauge->SetValue(step.set);
    EXPECT_EQ(gauge->GetValue(), step.shown) << step.set;
    EXPECT_EQ(NeedsPaint(), step.repaints) << step.set;
  }
}

TEST_F(GaugeTest, CaptionShowsTheValueOnlyThroughNumberConversions) {
  ASSERT_TRUE(dialog.Create());
  gauge->SetValue(42);
  // To printf, "% s" in "100% sure" would be a string conversion and would read the number as a
  // pointer. Only %d, %i and %% may be replaced, and each number conversion gets the same value,
  // as in "42 of 42".
  const struct {
    const char* caption;
    const char* shown;
  } cases[] = {
      {"%d%%", "42%"},
      {"Idle...", "Idle..."},
      {"%s", "%s"},
      {"100% sure", "100% sure"},
      {"In %d of %i", "In 42 of 42"},
      {"50%", "50%"},
      {"", ""},
  };
  for (const auto& c : cases) {
    ValidateRect(gauge->GetHandle(), nullptr);
    // The first row sets the caption the gauge already has from its constructor and still expects
    // a repaint, unlike SetValue with an unchanged value.
    gauge->SetCaption(c.caption);
    EXPECT_EQ(gauge->FormattedCaption(), c.shown) << c.caption;
    EXPECT_TRUE(NeedsPaint()) << "a new caption repaints: " << c.caption;
  }
}

// Held, the gauge takes every value and caption at once and asks to be painted only when
// released, and then only when something changed meanwhile.
TEST_F(GaugeTest, AHeldGaugeRepaintsOnceReleasedAndOnlyWhenChanged) {
  ASSERT_TRUE(dialog.Create());
  gauge->SetValue(10);
  // State carries over from row to row: the range row starts at 30, and narrowing the range to
  // 0..20 pulls the value down to 20, which counts as a change.
  const struct {
    const char* change;
    std::function<void()> make;
    int value;
    bool repaints;
  } cases[] = {
      {"nothing", [] {}, 10, false},
      {"the same value", [&] { gauge->SetValue(10); }, 10, false},
      {"two values",
       [&] {
         gauge->SetValue(20);
         gauge->SetValue(30);
       },
       30, true},
      {"the caption", [&] { gauge->SetCaption("Inbox"); }, 30, true},
      {"the range", [&] { gauge->SetRange(0, 20); }, 20, true},
  };
  for (const auto& c : cases) {
    ValidateRect(gauge->GetHandle(), nullptr);
    gauge->HoldRepaint(true);
    c.make();
    // Checked while still held: holding delays the painting, not the value.
    EXPECT_EQ(gauge->GetValue(), c.value) << c.change;
    EXPECT_FALSE(NeedsPaint()) << "held: " << c.change;
    gauge->HoldRepaint(false);
    EXPECT_EQ(NeedsPaint(), c.repaints) << "released: " << c.change;
  }
  ValidateRect(gauge->GetHandle(), nullptr);
  // The range is still 0..20 and the value 20, so 5 is both allowed and new.
  gauge->SetValue(5);
  EXPECT_TRUE(NeedsPaint()) << "released, a change repaints at once";
}

class CustomControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { app.EnableBWCC(); }
  owl::TApplication app;
  SeamRecorder seam;
};

SIZE WindowSize(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

TEST_F(CustomControlsTest, GreyDialogBitmapButtonsAndShadesOfTheAboutBox) {
  owl::TDialog about(nullptr, IDD_ABOUT);
  seam.OnModal(IDD_ABOUT, [&](HWND handle) {
    // Bitmap buttons show the bitmap of id + 1000 and take its size.
    const SIZE globe = WindowSize(GetDlgItem(handle, IDC_ABOUT_GLOBE_BUTTON));
    const SIZE title = WindowSize(GetDlgItem(handle, IDC_ABOUT_TITLE_BUTTON));
    EXPECT_EQ(globe.cx, 64);
    EXPECT_EQ(globe.cy, 64);
    EXPECT_EQ(title.cx, 256);
    EXPECT_EQ(title.cy, 64);
    // The standard OK button keeps its template size.
    const SIZE ok = WindowSize(GetDlgItem(handle, IDOK));
    EXPECT_LT(ok.cx, 64);

    HDC dc = GetDC(handle);
    // For this message the dialog procedure returns the brush itself, not TRUE; its colour can
    // then be read through LOGBRUSH.
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(handle, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(handle)));
    LOGBRUSH info{};
    ASSERT_TRUE(GetObjectA(brush, sizeof(info), &info));
    EXPECT_EQ(info.lbColor, bwcc::GrayColor());
    // Here the handler's effect on the DC counts: it sets the background colour behind the text,
    // which GetBkColor reads back.
    SendMessageA(handle, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(GetDlgItem(handle, IDC_ABOUT_VERSION)));
    EXPECT_EQ(GetBkColor(dc), bwcc::GrayColor());
    ReleaseDC(handle, dc);

    // The shade panel over the upper part lets the mouse through to what lies below it.
    HWND panel = GetWindow(handle, GW_CHILD);
    // GW_CHILD gives the child at the top of the Z order, so this also fixes that the panel lies
    // above its sibling controls.
    char name[32] = "";
    GetClassNameA(panel, name, sizeof(name));
    EXPECT_STRCASEEQ(name, "BorShade");
    EXPECT_EQ(SendMessageA(panel, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    Click(handle, IDOK);
  });
  EXPECT_EQ(about.Execute(), IDOK) << "class names of the template match without case (\"bordlg_gray\")";
}

TEST_F(CustomControlsTest, UnregisteredClassesFailTheRun) {
  // Undoes the fixture's SetUp. Without the control classes the dialog cannot be created, so
  // Execute gives -1 and the seam hears of no modal run.
  app.EnableBWCC(false);
  owl::TDialog splash(nullptr, IDD_SPLASH);
  EXPECT_EQ(splash.Execute(), -1);
  EXPECT_TRUE(seam.modals.empty());
}

TEST(FileOpenDialogTest, PassesTheFilterAndOptionsAndReturnsTheChoice) {
  struct : SeamRecorder {
    bool OpenFileName(OPENFILENAMEA& dialog, DWORD& extendedError) override {
      const char* f = dialog.lpstrFilter;
      // The filter arrives as zero-terminated strings closed by an empty one. The first part has
      // 26 characters, so the pointer moves on 27, past its terminator.
      while (*f) {
        filter.push_back(f);
        f += filter.back().size() + 1;
      }
      flags = dialog.Flags;
      initialDir = dialog.lpstrInitialDir ? dialog.lpstrInitialDir : "(none)";
      defExt = dialog.lpstrDefExt ? dialog.lpstrDefExt : "";
      capacity = dialog.nMaxFile;
      // Comes after the recording, so a failing call is recorded too.
      if (failWith) {
        extendedError = failWith;
        return false;
      }
      return SeamRecorder::OpenFileName(dialog, extendedError);
    }
    std::vector<std::string> filter;
    DWORD flags = 0, capacity = 0, failWith = 0;
    std::string initialDir, defExt;
  } seam;
  owl::TFileOpenDialog::TData data(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "File Cabinet (cabinet.dat)|cabinet.dat|",
                                   "cabinet.dat");
  data.InitialDir = "C:\\CAB";
  seam.AnswerFileOpen("C:\\CAB\\cabinet.dat");
  EXPECT_EQ(owl::TFileOpenDialog(nullptr, data, "File Cabinet Browser").Execute(), IDOK);
  EXPECT_EQ(data.FileName, "C:\\CAB\\cabinet.dat");
  EXPECT_EQ(data.Error, 0u);
  EXPECT_EQ(seam.filter, (std::vector<std::string>{"File Cabinet (cabinet.dat)", "cabinet.dat"}));
  EXPECT_EQ(seam.flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST));
  EXPECT_EQ(seam.initialDir, "C:\\CAB");
  EXPECT_EQ(seam.defExt, "cabinet.dat");
  // The capacity counts the terminator, which leaves 79 characters for the path.
  EXPECT_EQ(seam.capacity, 80u);
  EXPECT_EQ(seam.fileOpenTitles, std::vector<std::string>{"File Cabinet Browser"});

  // The one queued answer is used up, so the seam now reports a cancel. The name must survive it.
  data.FileName = "kept";
  EXPECT_EQ(owl::TFileOpenDialog(nullptr, data, "x").Execute(), IDCANCEL) << "a plain cancel";
  EXPECT_EQ(data.Error, 0u);
  EXPECT_EQ(data.FileName, "kept");
  // A failure returns IDCANCEL just as a cancel does; only data.Error tells the two apart.
  seam.failWith = FNERR_BUFFERTOOSMALL;
  EXPECT_EQ(owl::TFileOpenDialog(nullptr, data, "x").Execute(), IDCANCEL);
  EXPECT_EQ(data.Error, static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
}

}  // namespace
