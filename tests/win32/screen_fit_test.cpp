// The windows on small screens and in the running fonts: dialogs opened from a search window in
// the far corner of the screen stay inside the work area, a search window opened into a small
// frame fits its client area, the date column shows the widest date with its mark, the Query
// Helper's boxes show their whole texts, and the about box's title picture stays in its panel.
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

// The control drawn (WM_PRINTCLIENT) as if it were `width` pixels wide, its height kept: for
// every column, whether it holds a dark (text) pixel. The control gets its own size back.
std::vector<bool> DarkColumns(HWND control, int width) {
  RECT client{};
  GetClientRect(control, &client);
  const RECT outer = WindowRect(control);
  const int extra = (outer.right - outer.left) - client.right;
  SetWindowPos(control, nullptr, 0, 0, width + extra, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  HDC screen = GetDC(control);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, client.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  RECT all{0, 0, width, client.bottom};
  FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
  std::vector<bool> dark(width, false);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < client.bottom && !dark[x]; ++y) {
      const COLORREF pixel = GetPixel(memory, x, y);
      dark[x] = GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 200;
    }
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(control, screen);
  SetWindowPos(control, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return dark;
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

TEST_F(ScreenFit, TheDateColumnHoldsTheWidestDateWithItsMarkInTheListsFont) {
  QuarrixFileSearch& dialog = OpenSearchWindow();
  HWND list = dialog.ResultList->GetHandle();
  std::string widest;
  for (char digit = '0'; digit <= '9'; ++digit) {
    for (const char* mark : {" (Rcv)", " (Snd)"}) {
      const std::string d(2, digit);
      const std::string date = d + "/" + d + "/" + d + d + mark;
      if (dialog.ResultList->GetTextExtent(date).cx > dialog.ResultList->GetTextExtent(widest).cx) widest = date;
    }
  }
  dialog.ResultList->AddString("\t\t\t" + widest + "\t" + CabinetDirectory() + "LETTERS\\m1.msg\t0");
  const int width = dialog.ResultList->GetClientRect().right;
  // Drawn twice as wide, nothing is cut: the date begins at its column's stop; the path after
  // it begins at the hidden stop, beyond the list's own width.
  const std::vector<bool> dark = DarkColumns(list, 2 * width);
  int start = 0;
  while (start < width && !dark[start]) ++start;
  ASSERT_LT(start, width) << "the date is drawn";
  const int end = start + dialog.ResultList->GetTextExtent(widest).cx;
  EXPECT_LE(end, width) << widest << " from " << start << " in a list " << width << " wide";
  for (int x = end; x < width; ++x) EXPECT_FALSE(dark[x]) << "nothing between the date and the list's edge: " << x;
}

TEST_F(ScreenFit, TheQueryHelpersBoxesShowTheirWholeTexts) {
  QuarrixFileSearch& dialog = OpenSearchWindow();
  bool ran = false;
  seam_.OnModal(IDD_QUERY_HELPER, [&](HWND helper) {
    ran = true;
    RECT area{};
    GetClientRect(helper, &area);
    for (int id : {IDC_QUERY_CONTAINS, IDC_QUERY_NOT_CONTAINS, IDC_QUERY_CASE_SENSITIVE, IDC_QUERY_WHOLE_WORDS}) {
      HWND box = GetDlgItem(helper, id);
      const int width = static_cast<int>(ScreenClientRect(box).right - ScreenClientRect(box).left);
      // Drawn twice as wide, the text must end where it ends at the box's own width.
      const std::vector<bool> dark = DarkColumns(box, 2 * width);
      int inked = 0, beyond = 0;
      for (int x = 0; x < 2 * width; ++x) (x < width ? inked : beyond) += dark[x] ? 1 : 0;
      EXPECT_GT(inked, 0) << ControlText(helper, id);
      EXPECT_EQ(beyond, 0) << "\"" << ControlText(helper, id) << "\" runs past its box";
      RECT place = WindowRect(box);
      MapWindowPoints(nullptr, helper, reinterpret_cast<POINT*>(&place), 2);
      EXPECT_LE(place.right, area.right) << ControlText(helper, id);
    }
    Click(helper, IDCANCEL);
  });
  Click(dialog.GetHandle(), IDC_SEARCH_SET_QUERY);
  EXPECT_TRUE(ran);
}

TEST_F(ScreenFit, TheAboutBoxsTitlePictureLiesInsideItsPanel) {
  if (!program_) program_ = std::make_unique<RunningFrame>();
  bool ran = false;
  seam_.OnModal(IDD_ABOUT, [&](HWND about) {
    ran = true;
    HWND panel = GetDlgItem(about, IDC_ABOUT_PANEL);
    ASSERT_NE(panel, nullptr);
    RECT inside = WindowRect(panel);
    InflateRect(&inside, -1, -1);  // within the panel's sunken edge
    const RECT title = WindowRect(GetDlgItem(about, IDC_ABOUT_TITLE_BUTTON));
    EXPECT_TRUE(Inside(title, inside)) << "title " << Text(title) << ", panel " << Text(WindowRect(panel));
    Click(about, IDOK);
  });
  SendMessageA(program_->FrameHandle(), WM_COMMAND, IDM_ABOUT, 0);
  EXPECT_TRUE(ran);
}

}  // namespace
