#include <windows.h>

#include <gtest/gtest.h>

#include "app/JMDIClient.h"
#include "app/TApp.h"
#include "app/TDlg.h"
#include "app/TWndw.h"
#include "app/resource.h"
#include "window_test_support.h"

namespace {

TEST(FrameTest, StartsMaximizedWithItsCaption) {
  SeamRecorder seam;
  RunningFrame program;
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(WindowText(program.FrameHandle()), "Quarrix File Search Utility");
  EXPECT_TRUE(IsZoomed(program.FrameHandle()));
  EXPECT_TRUE(seam.boxes.empty());
}

}  // namespace

namespace {

TEST(FrameTest, SplashShowsCentredThenClosesItself) {
  SeamRecorder seam;
  RunningFrame program;
  ASSERT_TRUE(program.Started());
  TDlg& splash = *program.Frame().SplashDialog;
  ASSERT_TRUE(splash.IsWindow());
  EXPECT_TRUE(IsWindowVisible(splash.GetHandle()));
  RECT screen;
  GetWindowRect(GetDesktopWindow(), &screen);
  const RECT own = splash.GetWindowRect();
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  EXPECT_EQ(own.left, screen.right / 2 - width / 2);
  EXPECT_EQ(own.top, screen.bottom / 2 - height / 2);
  EXPECT_TRUE(program.PumpUntil([&] { return !splash.IsWindow(); }, 3000));
  EXPECT_EQ(program.Frame().SplashDialog, &splash) << "the frame keeps the object";
}

}  // namespace
