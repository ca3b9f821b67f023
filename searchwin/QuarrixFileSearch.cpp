#include "searchwin/QuarrixFileSearch.h"

#include <algorithm>
#include <vector>

#include "platform/owl/seam.h"
#include "plugin/ConvertCommand.h"
#include "search/hit_row.h"
#include "searchwin/QueryDialog.h"
#include "viewer/QuarrixView.h"
#include "winbase/cabinet_choice.h"
#include "winbase/resource.h"
#include "winbase/search_guard.h"
#include "winbase/settings_file.h"

namespace {

// Dialog units. The last result stop lies beyond the list's width, so the path and position
// travel hidden; the folder stop hides the directory reference the same way.
const std::vector<int> kResultTabStops{82, 164, 260, 352};
const std::vector<int> kFolderTabStops{100};
constexpr std::size_t kDateStop = 2;  // where the date and its mark begin, the last column shown

// Pixels kept free between the widest date and the list's inner edge.
constexpr int kDateMargin = 2;
// The result list keeps at least this many rows when the window is made to fit its frame.
constexpr int kFewestResultRows = 3;

// The widest date a row can show with its mark, as the core writes it (two-digit day and month,
// four-digit year) with every digit the widest one of the list's font.
int WidestDateWidth(const owl::TListBox& list) {
  char widest = '0';
  for (char digit = '1'; digit <= '9'; ++digit)
    if (list.GetTextExtent(std::string(1, digit)).cx > list.GetTextExtent(std::string(1, widest)).cx) widest = digit;
  search::HitFields fields;
  fields.sent = {10, 10, 30};
  int width = 0;
  for (const cabinet::MessageDate received : {cabinet::MessageDate{}, fields.sent}) {
    fields.received = received;
    std::string text = search::ShownDate(fields, search::DateOrder::European);
    for (char& c : text)
      if (c >= '0' && c <= '9') c = widest;
    width = std::max<int>(width, list.GetTextExtent(text).cx);
  }
  return width;
}

// The display's lines are inserted one by one; the view goes back up after each.
constexpr int kDisplayScrollLines = -10;

}  // namespace

QuarrixFileSearch::QuarrixFileSearch(owl::TWindow* parent, int resourceId)
    : owl::TDialog(parent, resourceId),
      Progress(new AbortDialog(this, IDD_SEARCH_PROGRESS)),
      QueryDisplay(new owl::TEdit(this, IDC_SEARCH_QUERY_DISPLAY)),
      FolderList(new owl::TListBox(this, IDC_SEARCH_FOLDER_LIST)),
      ResultList(new owl::TListBox(this, IDC_SEARCH_RESULT_LIST)),
      mainBox_(new owl::TCheckBox(this, IDC_SEARCH_MAIN_CABINET)),
      auxBox_(new owl::TCheckBox(this, IDC_SEARCH_AUX_CABINET)),
      selectAllFolders_(new owl::TCheckBox(this, IDC_SEARCH_SELECT_ALL_FOLDERS)) {}

bool QuarrixFileSearch::Find(owl::TEvent& event) {
  static const owl::TResponseTable table{
      owl::Command(IDC_SEARCH_RUN, &QuarrixFileSearch::RunSearch),
      owl::Command(IDC_SEARCH_VIEW_FILE, &QuarrixFileSearch::ViewSelectedHit),
      owl::Notify(IDC_SEARCH_RESULT_LIST, LBN_DBLCLK, &QuarrixFileSearch::ViewSelectedHit),
      owl::Command(IDC_SEARCH_SET_QUERY, &QuarrixFileSearch::CmSetQuery),
      owl::Command(IDC_SEARCH_CLEAR, &QuarrixFileSearch::CmClear),
      owl::Command(IDC_SEARCH_SELECT_ALL_FOLDERS, &QuarrixFileSearch::CmSelectAllFolders),
      owl::Command(IDC_SEARCH_MAIN_CABINET, &QuarrixFileSearch::CmMainCabinet),
      owl::Command(IDC_SEARCH_AUX_CABINET, &QuarrixFileSearch::CmAuxCabinet),
      owl::Command(IDC_SEARCH_CONVERT, &QuarrixFileSearch::CmConvert),
      owl::Notify(IDC_SEARCH_FOLDER_LIST, LBN_SELCHANGE, &QuarrixFileSearch::EvFolderSelectionChanged),
      owl::Message(AbortDialog::kStopRequest, &QuarrixFileSearch::EvStopRequest),
      owl::Message(WM_SETCURSOR, &QuarrixFileSearch::EvSetCursor),
  };
  return table.Dispatch(*this, event) || owl::TDialog::Find(event);
}

void QuarrixFileSearch::CmConvert() { ConvertSelectedHits(*this, *ResultList); }

void QuarrixFileSearch::Box(const char* text, const char* caption, UINT type) const {
  owl::seam::MessageBox(GetHandle(), text, caption, type);
}

void QuarrixFileSearch::SetupWindow() {
  owl::TDialog::SetupWindow();
  FitIntoFrame();
  SetResultTabStops();
  FolderList->SetTabStops(kFolderTabStops);
  const cabinet::CabinetKind kind = ChooseCabinet();
  if (kind == cabinet::CabinetKind::Main) mainBox_->Check();
  if (kind == cabinet::CabinetKind::Aux) auxBox_->Check();
  // The Cancel routine is posted: the window is still being created here.
  if (!LoadFolderList(kind)) PostMessage(WM_COMMAND, IDCANCEL, 0);
}

// The row format's stops, but the date column starts early enough for the widest date and its
// mark to end inside the list in the list's own font (the stops were made for another font).
void QuarrixFileSearch::SetResultTabStops() {
  std::vector<int> stops = kResultTabStops;
  // A list box counts its stops in quarters of its font's average character width: the list
  // has the dialog's font, so these are the dialog's units.
  RECT unit{0, 0, 4, 0};
  MapDialogRect(GetHandle(), &unit);
  const int room = ResultList->GetClientRect().right - WidestDateWidth(*ResultList) - kDateMargin;
  if (unit.right > 0) stops[kDateStop] = std::min(stops[kDateStop], room * 4 / static_cast<int>(unit.right));
  ResultList->SetTabStops(stops);
}

// A window opened into an MDI client area lower than itself gives up rows of its result list,
// and the controls below the list move up with it, so that every button stays in reach.
void QuarrixFileSearch::FitIntoFrame() {
  owl::TWindow* frame = GetParentObject();
  owl::TWindow* area = frame ? frame->GetParentObject() : nullptr;
  if (!area || !frame->GetHandle() || !area->GetHandle()) return;
  const RECT outer = frame->GetWindowRect();
  const RECT inner = frame->GetClientRect();
  const int room = area->GetClientRect().bottom - ((outer.bottom - outer.top) - inner.bottom);
  const RECT own = GetWindowRect();
  RECT list = ResultList->GetWindowRect();
  const int listHeight = list.bottom - list.top;
  const int listBorders = listHeight - ResultList->GetClientRect().bottom;
  const int rowHeight = static_cast<int>(ResultList->SendMessage(LB_GETITEMHEIGHT));
  const int spare = listHeight - listBorders - kFewestResultRows * rowHeight;
  const int cut = std::min<int>((own.bottom - own.top) - room, spare);
  if (cut <= 0) return;
  MapWindowPoints(nullptr, GetHandle(), reinterpret_cast<POINT*>(&list), 2);
  for (HWND control = ::GetWindow(GetHandle(), GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT)) {
    RECT place;
    ::GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetHandle(), reinterpret_cast<POINT*>(&place), 2);
    if (place.top >= list.bottom)
      SetWindowPos(control, nullptr, place.left, place.top - cut, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ResultList->MoveWindow(list.left, list.top, list.right - list.left, listHeight - cut, false);
  SetWindowPos(GetHandle(), nullptr, 0, 0, own.right - own.left, own.bottom - own.top - cut,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool QuarrixFileSearch::LoadFolderList(cabinet::CabinetKind kind) {
  FolderList->ClearList();
  shownCabinet_ = kind;
  std::vector<cabinet::FolderRow> rows;
  const std::string indexPath = SettingsFile::GetString(cabinet::IndexKey(kind), settings::capacity::kPath);
  if (cabinet::ReadFolderRows(indexPath, rows) == cabinet::IndexError::CannotOpen) {
    Box("Error opening Cabinet.dat, Please check the directory settings in Preferences.", "File Error",
        MB_OK | MB_ICONSTOP);
    return false;
  }
  for (const cabinet::FolderRow& row : rows) FolderList->AddString(row.Text());
  return true;
}

bool QuarrixFileSearch::MayRun(const GuardedCommand& command) { return Admit(*this, command) == Admission::Admitted; }

// Without the application there is no search to protect: the window closes after the box.
bool QuarrixFileSearch::CanClose() {
  switch (Admit(*this, guarded::kClose)) {
    case Admission::NoApplication: return true;
    case Admission::SearchRunning: return false;
    case Admission::Admitted: break;
  }
  return owl::TDialog::CanClose();
}

// Ends the dialog without a close query; the search window goes with it.
void QuarrixFileSearch::CmCancel() {
  if (!MayRun(guarded::kCancel)) return;
  Destroy(IDCANCEL);
}

void QuarrixFileSearch::CmSetQuery() {
  if (!MayRun(guarded::kSetQuery)) return;
  const std::int16_t remembered = Query.Count;
  Query.Count = 0;
  QueryDialog helper(this, IDD_QUERY_HELPER, Query, nullptr);
  if (helper.Execute() == IDOK)
    ShowQuery();
  else
    Query.Count = remembered;
}

void QuarrixFileSearch::ShowQuery() {
  QueryDisplay->Clear();
  const std::string text = search::ShowQuery(Query);
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 2;
    const std::string line = text.substr(start, next - start);
    QueryDisplay->SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
    QueryDisplay->SendMessage(EM_LINESCROLL, 0, kDisplayScrollLines);
    start = next;
  }
}

void QuarrixFileSearch::CmClear() {
  if (!MayRun(guarded::kClear)) return;
  search::Clear(Query);
  QueryDisplay->Clear();
  ResultList->ClearList();
  selectAllFolders_->Uncheck();
  if (const int count = FolderList->GetCount(); count > 0) FolderList->SetSelItemRange(false, 0, count - 1);
}

// The box has already toggled itself when this runs.
void QuarrixFileSearch::CmSelectAllFolders() {
  if (!MayRun(guarded::kSelectAllFolders)) {
    selectAllFolders_->Uncheck();
    return;
  }
  if (const int count = FolderList->GetCount(); count > 0)
    FolderList->SetSelItemRange(selectAllFolders_->IsChecked(), 0, count - 1);
}

void QuarrixFileSearch::CmMainCabinet() { SwitchCabinet(cabinet::CabinetKind::Main, *mainBox_, *auxBox_); }

void QuarrixFileSearch::CmAuxCabinet() { SwitchCabinet(cabinet::CabinetKind::Aux, *auxBox_, *mainBox_); }

// The clicked box has already toggled itself. A refused click puts the boxes back as they were:
// with Main or Aux shown, by the one rule below; with the Alias or Reserved cabinet shown
// (neither box ticked) by unticking the clicked box, so that the boxes keep naming the cabinet
// whose rows the list holds.
void QuarrixFileSearch::SwitchCabinet(cabinet::CabinetKind kind, owl::TCheckBox& clicked, owl::TCheckBox& other) {
  if (!MayRun(guarded::kSwitchCabinet)) {
    if (shownCabinet_ != cabinet::CabinetKind::Main && shownCabinet_ != cabinet::CabinetKind::Aux)
      clicked.Uncheck();
    else if (clicked.IsChecked() && other.IsChecked())
      clicked.Uncheck();
    else
      clicked.Check();
    return;
  }
  clicked.Check();
  other.Uncheck();
  if (!LoadFolderList(kind)) {
    CmCancel();
    return;
  }
  selectAllFolders_->Uncheck();
}

void QuarrixFileSearch::EvFolderSelectionChanged() { selectAllFolders_->Uncheck(); }

LRESULT QuarrixFileSearch::EvStopRequest(WPARAM, LPARAM) {
  StopRequested = 1;
  return 0;
}

void QuarrixFileSearch::HoldWaitCursor(bool hold) {
  waitCursorHeld_ = hold;
  ::SetCursor(::LoadCursor(nullptr, hold ? IDC_WAIT : IDC_ARROW));
}

LRESULT QuarrixFileSearch::EvSetCursor(WPARAM window, LPARAM hitTestAndMessage) {
  if (!waitCursorHeld_) return DefaultProcessing(WM_SETCURSOR, window, hitTestAndMessage);
  ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  return TRUE;
}

void QuarrixFileSearch::ViewSelectedHit() {
  if (!MayRun(guarded::kViewFile)) return;
  if (ResultList->GetSelCount() > 1) {
    Box("You may only have one record selected at a time when viewing", "Error", MB_OK | MB_ICONSTOP);
    return;
  }
  const std::vector<int> selected = ResultList->GetSelIndexes();
  const std::string row = selected.empty() ? std::string() : ResultList->GetString(selected.front());
  const std::optional<search::HitTarget> target = search::ParseHitRow(row);
  if (!target) {
    Box("Could not extract data from list", "Error", MB_OK | MB_ICONSTOP);
    return;
  }
  QuarrixView detail(this, IDD_MESSAGE_DETAIL, target->position, target->path);
  detail.Execute();
}

std::int16_t QuarrixFileSearch::PreviousHit(std::string& path) { return StepHit(-1, path); }

std::int16_t QuarrixFileSearch::NextHit(std::string& path) { return StepHit(1, path); }

// With no row selected there is nothing to step from: -1, and the selection stays empty.
std::int16_t QuarrixFileSearch::StepHit(int step, std::string& path) {
  path.clear();
  const std::vector<int> selected = ResultList->GetSelIndexes();
  if (selected.empty()) return -1;
  const int index = selected.front();
  if (step < 0 ? index == 0 : index == ResultList->GetCount() - 1) return -1;
  const int target = index + step;
  const std::string row = ResultList->GetString(target);
  ResultList->SetSel(index, false);
  ResultList->SetSel(target, true);
  const std::optional<search::HitTarget> hit = search::ParseHitRow(row);
  if (!hit) {
    Box("Could not extract data from list", "Error", MB_OK | MB_ICONSTOP);
    return -1;
  }
  path = hit->path;
  return hit->position;
}
