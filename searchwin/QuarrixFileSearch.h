// The search dialog (dialog 3): the whole client area of one search window. It owns the
// window's query, its folder list (the rows of the shown cabinet), its result list (one
// `HitRow` per hit) and its progress dialog.
//
// Every command that would disturb a running search (in any window: the application's
// SearchInProgress) refuses with its own message box and changes nothing; selecting folder rows
// and result rows stays allowed. The stop request (WM_USER + 2) from the progress dialog is
// taken at any time and only sets StopRequested, which the search run polls.
#pragma once

#include <cstdint>
#include <string>

#include "cabinet/cabinet.h"
#include "platform/owl/check_box.h"
#include "platform/owl/dialog.h"
#include "platform/owl/edit.h"
#include "platform/owl/list_box.h"
#include "search/query.h"
#include "searchwin/AbortDialog.h"
#include "viewer/hit_list.h"

struct GuardedCommand;

class QuarrixFileSearch : public owl::TDialog, public viewer::HitList {
 public:
  QuarrixFileSearch(owl::TWindow* parent, int resourceId);

  owl::TListBox& GetResultList() const { return *ResultList; }

  // The Search button: the search run over the selected folders (see search_run.cpp).
  void RunSearch();
  // View File and a double-click on a result row: the Message Detail dialog on the selected row.
  void ViewSelectedHit();
  // Up and Dwn of the Message Detail dialog (see viewer::HitList).
  std::int16_t PreviousHit(std::string& path) override;
  std::int16_t NextHit(std::string& path) override;
  // Rewrites the query display from the query.
  void ShowQuery();
  // The search run's wait cursor (aborts disabled): held, it is set now and the dialog answers
  // WM_SETCURSOR with it, over its controls too, so that a message box on the way does not bring
  // the arrow back over the dialog while the run goes on; let go, the arrow is set.
  void HoldWaitCursor(bool hold);

  std::int16_t SubjectOnly = 0;
  AbortDialog* Progress;
  std::int16_t StopRequested = 0;
  search::QueryList Query;
  owl::TEdit* QueryDisplay;
  owl::TListBox* FolderList;
  owl::TListBox* ResultList;

 protected:
  bool Find(owl::TEvent& event) override;
  void SetupWindow() override;
  bool CanClose() override;
  void CmCancel() override;

 private:
  void CmSetQuery();
  void CmClear();
  void CmSelectAllFolders();
  void CmMainCabinet();
  void CmAuxCabinet();
  // Convert: hands the selected result rows to the conversion library (plugin/ConvertCommand).
  void CmConvert();
  void EvFolderSelectionChanged();
  LRESULT EvStopRequest(WPARAM, LPARAM);
  LRESULT EvSetCursor(WPARAM window, LPARAM hitTestAndMessage);

  // Whether a guarded command may act now; otherwise it has shown why.
  bool MayRun(const GuardedCommand& command);
  void SetResultTabStops();
  void FitIntoFrame();
  void SwitchCabinet(cabinet::CabinetKind kind, owl::TCheckBox& clicked, owl::TCheckBox& other);
  // Fills the folder list from the kind's index. False after the "cannot open" box; the caller
  // then runs the Cancel routine.
  bool LoadFolderList(cabinet::CabinetKind kind);
  // The search run under the search flag (search_run.cpp). False when it ended with a box of its
  // own: no query, no folder selected, a folder directory that cannot be entered.
  bool SearchSelectedFolders();
  std::int16_t StepHit(int step, std::string& path);
  void Box(const char* text, const char* caption, UINT type) const;

  owl::TCheckBox* mainBox_;
  owl::TCheckBox* auxBox_;
  owl::TCheckBox* selectAllFolders_;
  // The cabinet whose rows the folder list shows: the run's cabinet when neither Main nor Aux
  // is ticked (Alias, Reserved).
  cabinet::CabinetKind shownCabinet_ = cabinet::CabinetKind::Main;
  bool waitCursorHeld_ = false;
};
