/*
 * Shows a search's progress and passes the wish to end it on to the parent. The constructor makes
 * the controls as objects; SetupWindow then lays the gauges over their frames and resets them.
 * After that the setters take percentages, while CmAbort only posts a message and leaves the
 * window open.
 */
#include "searchwin/AbortDialog.h"

#include "winbase/resource.h"

namespace {

constexpr int kGaugeMargin = 2;  // in window-border widths

}  // namespace

AbortDialog::AbortDialog(owl::TWindow* parent, int resourceId)
    : owl::TDialog(parent, resourceId),
      FolderGauge(new owl::TGauge(this, "%s", IDC_PROGRESS_FOLDER_GAUGE, 0, 0, 0, 0, true, kGaugeMargin)),
      TotalGauge(new owl::TGauge(this, "%d%%", IDC_PROGRESS_TOTAL_GAUGE, 0, 0, 0, 0, true, kGaugeMargin)),
      FileAnimation(new TBitmapCtrl(this, IDC_PROGRESS_FILE_ANIMATION,
                                    {IDB_BOOK_STACK, IDB_BOOK_OPEN_1, IDB_BOOK_OPEN_2, IDB_BOOK_OPEN_3})),
      FolderAnimation(
          new TBitmapCtrl(this, IDC_PROGRESS_FOLDER_ANIMATION,
                          {IDB_CABINET_UPPER_OPEN, IDB_CABINET_CLOSED, IDB_CABINET_LOWER_OPEN, IDB_CABINET_CLOSED})),
      folderGaugeFrame_(new owl::TStatic(this, IDC_PROGRESS_FOLDER_GAUGE_FRAME)),
      totalGaugeFrame_(new owl::TStatic(this, IDC_PROGRESS_TOTAL_GAUGE_FRAME)) {}

bool AbortDialog::Find(owl::TEvent& event) {
  static const owl::TResponseTable table{
      owl::Command(IDC_PROGRESS_ABORT, &AbortDialog::CmAbort),
  };
  return table.Dispatch(*this, event) || owl::TDialog::Find(event);
}

void AbortDialog::SetupWindow() {
  // The base class goes first, since PlaceOver needs the windows of this dialog, its gauges and
  // its frames.
  owl::TDialog::SetupWindow();
  PlaceOver(*FolderGauge, *folderGaugeFrame_);
  PlaceOver(*TotalGauge, *totalGaugeFrame_);
  FolderGauge->SetRange(0, 100);
  TotalGauge->SetRange(0, 100);
  FolderGauge->SetCaption("Idle...");
  SetFolderProgress(0);
  SetTotalProgress(0);
}

void AbortDialog::PlaceOver(owl::TGauge& gauge, const owl::TStatic& frame) {
  // Screen coordinates, while MoveWindow takes the dialog's client coordinates, so the corner is
  // converted and the size is not. With the client area at (100, 200), a frame from (130, 240) to
  // (330, 260) puts the gauge at (30, 40), 200 wide and 20 high.
  const RECT place = frame.GetWindowRect();
  POINT topLeft{place.left, place.top};
  ScreenToClient(GetHandle(), &topLeft);
  gauge.MoveWindow(topLeft.x, topLeft.y, place.right - place.left, place.bottom - place.top, false);
}

void AbortDialog::SetFolderProgress(std::int16_t value) { FolderGauge->SetValue(value); }

void AbortDialog::SetTotalProgress(std::int16_t value) { TotalGauge->SetValue(value); }

void AbortDialog::HoldRepaints(bool hold) {
  FolderGauge->HoldRepaint(hold);
  TotalGauge->HoldRepaint(hold);
}

void AbortDialog::CmAbort() {
  // Posted, not sent: the call returns at once and the request waits in the queue until the
  // thread's messages are processed. Without a parent nothing happens.
  if (owl::TWindow* searchDialog = GetParentObject()) searchDialog->PostMessage(kStopRequest, 0, 0);
}

// Closing the window by other means during a search is taken as Abort: the run keeps calling
// this dialog until it ends and destroys the window itself.
void AbortDialog::CmCancel() { CmAbort(); }
