// The windows on small screens: dialogs opened from a search window in the far corner of the
// screen stay inside the work area, and a search window opened into a small frame fits its
// client area.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/JMDIClient.h"
#include "search_fixture.h"
#include "searchwin/JMDIChild.h"
#include "searchwin/QuarrixFileSearch.h"
#include "tools/cabinet_writer.h"
#include "winbase/resource.h"

namespace {

RECT WorkAreaOf(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcWork;
}

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// The client area of `window` in screen coordinates.
RECT ScreenClientRect(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string Text(const RECT& rect) {
  return "[" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
         std::to_string(rect.bottom) + "]";
}

class ScreenFit : public SearchWindowTest {
 protected:
  void SetUp() override {
    SearchWindowTest::SetUp();
    WriteCabinet({{"LETTERS", "Letters"}});
    fixtures::Message message;
    message.recordType = 1;
    message.subject = "Corner";
    message.authorName = "Ann Author";
    message.sent = {4, 3, 1994};
    message.received = {5, 3, 1994};
    message.text = "a message in the corner";
    WriteFile("LETTERS", "m1.msg", fixtures::MessageFileBytes(message));
  }
  // The frame restored from its maximised start and put at `place`.
  void PlaceFrame(const RECT& place) {
    if (!program_) program_ = std::make_unique<RunningFrame>();
    ShowWindow(program_->FrameHandle(), SW_RESTORE);
    SetWindowPos(program_->FrameHandle(), nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    program_->Pump();
  }
  HWND MdiClient() const { return program_->Client().GetHandle(); }
};

TEST_F(ScreenFit, DialogsOpenedFromASearchWindowInTheFarCornerLieInsideTheWorkArea) {
  // An 800 x 600 frame in the bottom right corner of the screen, and the search window dragged
  // half out of its client area towards that corner.
  if (!program_) program_ = std::make_unique<RunningFrame>();
  const RECT work = WorkAreaOf(program_->FrameHandle());
  PlaceFrame({work.right - 800, work.bottom - 600, work.right, work.bottom});
  QuarrixFileSearch& dialog = OpenSearchWindow();
  HWND child = ChildOf(dialog);
  const RECT window = WindowRect(child);
  RECT area{};
  GetClientRect(MdiClient(), &area);
  const int width = window.right - window.left, height = window.bottom - window.top;
  SetWindowPos(child, nullptr, area.right - width / 2, area.bottom - height / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  program_->Pump();
  ASSERT_GT(WindowRect(child).right, work.right) << "the search window reaches past the screen";

  std::vector<std::pair<std::string, RECT>> opened;
  seam_.OnModal(IDD_QUERY_HELPER, [&](HWND helper) {
    opened.emplace_back("Query Helper", WindowRect(helper));
    Click(helper, IDCANCEL);
  });
  seam_.OnModal(IDD_MESSAGE_DETAIL, [&](HWND detail) {
    opened.emplace_back("Message Detail", WindowRect(detail));
    Click(detail, IDC_DETAIL_OK);
  });
  seam_.onSoundStart = [&] { opened.emplace_back("Search Progress", WindowRect(dialog.Progress->GetHandle())); };

  Click(dialog.GetHandle(), IDC_SEARCH_SET_QUERY);
  SetQuery(dialog, 1, "corner");
  SelectFolders(dialog, {"Letters"});
  Click(dialog.GetHandle(), IDC_SEARCH_RUN);
  ASSERT_EQ(dialog.ResultList->GetCount(), 1);
  dialog.ResultList->SetSel(0, true);
  Click(dialog.GetHandle(), IDC_SEARCH_VIEW_FILE);

  ASSERT_EQ(opened.size(), 3u);
  for (const auto& [name, rect] : opened)
    EXPECT_TRUE(Inside(rect, work)) << name << " at " << Text(rect) << ", work area " << Text(work);
  EXPECT_TRUE(seam_.boxes.empty());
}

TEST_F(ScreenFit, ASearchWindowFitsTheClientAreaOfASmallFrameAndKeepsItsTemplateWhereItFits) {
  const int kButtons[] = {IDC_SEARCH_SET_QUERY, IDC_SEARCH_RUN,    IDC_SEARCH_VIEW_FILE,  IDC_SEARCH_CLEAR,
                          IDC_SEARCH_CONVERT,   IDC_SEARCH_CANCEL, IDC_SEARCH_RESULT_LIST};
  // Maximised, as the program starts, on this screen: the template's own size.
  QuarrixFileSearch& roomy = OpenSearchWindow();
  RECT templateSize{0, 0, 345, 222};
  MapDialogRect(roomy.GetHandle(), &templateSize);
  EXPECT_EQ(roomy.GetClientRect().right, templateSize.right);
  EXPECT_EQ(roomy.GetClientRect().bottom, templateSize.bottom);
  const RECT roomyOuter = WindowRect(ChildOf(roomy));
  const int needed = roomyOuter.bottom - roomyOuter.top;
  Click(roomy.GetHandle(), IDCANCEL);
  program_->PumpUntil([&] { return SearchDialogs().empty(); });

  PlaceFrame({0, 0, 640, 480});
  QuarrixFileSearch& dialog = OpenSearchWindow();
  const RECT area = ScreenClientRect(MdiClient());
  ASSERT_LT(area.bottom - area.top, needed) << "the frame leaves less room than the template needs";
  for (int id : kButtons) {
    const RECT control = WindowRect(dialog.GetDlgItem(id));
    EXPECT_TRUE(Inside(control, area)) << id << " at " << Text(control) << ", client area " << Text(area);
  }
  const int rowHeight = static_cast<int>(dialog.ResultList->SendMessage(LB_GETITEMHEIGHT));
  EXPECT_GE(dialog.ResultList->GetClientRect().bottom, 3 * rowHeight) << "the result list keeps three rows";
  // Still fixed to its (smaller) size.
  auto* window = dynamic_cast<JMDIChild*>(owl::TWindow::FromHandle(ChildOf(dialog)));
  ASSERT_NE(window, nullptr);
  const RECT outer = WindowRect(ChildOf(dialog));
  EXPECT_EQ(window->MaxHeight, outer.bottom - outer.top);
  EXPECT_EQ(window->MinTrackHeight, outer.bottom - outer.top);
}

}  // namespace
