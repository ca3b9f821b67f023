// The search run's window half: the Search button of a search dialog. The walk over folders,
// files and messages is the core engine's (search/search_engine.h); this file adds what only a
// window has: the application's SearchInProgress guard, the refusals, the settings read at the
// moment of use, the progress dialog with its gauges and animations, the looping sound, letting
// pending messages through after every file, the current directory, the wait cursor, the
// file-error question and the no-match report. The engine answers the folders it can from the
// cabinet's pack (search/pack.h) in the user's cache.
#include <windows.h>
#include <mmsystem.h>

#include <memory>
#include <optional>

#include "platform/dosfs/dosfs.h"
#include "platform/owl/application.h"
#include "platform/owl/list_box.h"
#include "platform/owl/seam.h"
#include "search/folder_listings.h"
#include "search/matcher.h"
#include "search/pack.h"
#include "search/pack_location.h"
#include "search/search_engine.h"
#include "searchwin/QuarrixFileSearch.h"
#include "winbase/cabinet_choice.h"
#include "winbase/program_file.h"
#include "winbase/search_guard.h"
#include "winbase/settings_file.h"

namespace {

std::int16_t Percent(int done, int total) {
  return static_cast<std::int16_t>(static_cast<double>(done) / total * 100.0);
}

// Painting has its turn about ten times a second: each turn paints the result list, the gauges
// and the pictures, which under Wine costs as much as searching a few hundred files. Between those
// turns the result list's redraw is off (a row added costs no painting), the gauges take their
// values without asking to be painted (each request is a round trip to the wineserver) and what
// the pictures invalidate waits; the turns in between serve input, posted and sent messages only,
// so Abort, the menu and the other windows are still answered after every file.
constexpr DWORD kPaintIntervalMs = 100;
// The files of a folder answered from the pack go by in microseconds: their turns come at most
// this often, the gauges and the Abort still followed file by file.
constexpr DWORD kPackTurnIntervalMs = 15;
// Threads that list folders ahead of the walk: under Wine two threads list no faster than one
// (the directories of a process are read one at a time), so one it is.
constexpr int kListingThreads = 1;

// The pack of the cabinet index at `indexPath`, or none when the packs are turned off
// (QUARRIX_CACHE=off), no cache directory can be named or the one named lies in or beside the
// cabinet. The window shows nothing of the pack: one that cannot be written leaves the search to
// the files, as without it.
std::unique_ptr<search::Pack> OpenPack(const std::string& indexPath, const std::string& cabinetDirectory) {
  const std::string directory = search::PackDirectory("");
  if (search::CacheTurnedOff() || directory.empty() || search::InOrBesideCabinet(directory, cabinetDirectory))
    return nullptr;
  const std::string index = dosfs::AbsolutePath(indexPath);
  return std::make_unique<search::Pack>(search::PackPath(directory, index), index);
}

class WindowSearchRun : public search::SearchObserver {
 public:
  WindowSearchRun(QuarrixFileSearch& dialog, owl::TApplication& app, bool abortsDisabled, bool animate)
      : dialog_(dialog),
        progress_(*dialog.Progress),
        app_(app),
        resultRows_(*dialog.ResultList),
        abortsDisabled_(abortsDisabled),
        animate_(animate),
        // The first turn paints, so the progress dialog just shown is drawn at once, also on a
        // search shorter than one interval.
        lastPaint_(GetTickCount() - kPaintIntervalMs) {
    AllowPainting(false);
  }
  // The result list and the gauges paint again, with every row and value the run gave them.
  void RunEnded() { AllowPainting(true); }

  void FolderStarted(const std::string& displayName) override {
    fromPack_ = false;
    if (animate_) {
      // Per folder the cabinet's drawers move twice: closed then lower open, or closed then
      // the idle picture again.
      const bool opening = folderPhase_ == 0;
      folderPhase_ = opening ? 1 : 0;
      progress_.FolderAnimation->SetFrame(opening ? 2 : 4, true);
      progress_.FolderAnimation->SetFrame(opening ? 3 : 1, true);
    }
    if (!abortsDisabled_) progress_.FolderGauge->SetCaption(displayName);
  }

  bool EnterDirectory(const std::string& directory) override {
    if (!dosfs::ChangeDirectory(directory)) return false;
    if (abortsDisabled_) {
      dialog_.HoldWaitCursor(true);
    } else {
      progress_.SetFolderProgress(0);
    }
    return true;
  }

  void FromPack() override { fromPack_ = true; }

  void FileStarted() override {
    if (animate_) progress_.FileAnimation->AdvanceFrame();
  }

  // Every file that cannot be read whole gets the file-error question (a file cut at the message
  // limit is then searched in what was read).
  bool FileFailed(const std::string&, const std::string& fileName, const dosfs::ReadFailure&) override {
    const std::string text = "Error opening file " + fileName + "\nContinue Search ?";
    // Under the question the windows show the run as it stands.
    AllowPainting(true);
    const bool goOn =
        owl::seam::MessageBox(dialog_.GetHandle(), text, "File Error", MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    AllowPainting(false);
    // The box showed the arrow over itself; the run goes on under the wait cursor, held since
    // the folder was entered when aborts are disabled.
    if (abortsDisabled_) dialog_.HoldWaitCursor(true);
    return goOn;
  }

  bool AddRow(const std::string& row, const search::FoundMessage&) override {
    const int added = resultRows_.Add(row);
    if (added != LB_ERR && added != LB_ERRSPACE) {
      rowsUnpainted_ = true;
      return true;
    }
    AllowPainting(true);
    owl::seam::MessageBeep(MB_ICONEXCLAMATION);
    owl::seam::MessageBox(dialog_.GetHandle(),
                          "No more room in the result list. The list is limited to approx. 580 entrys.",
                          "Result List is Full", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }

  // Abort, the menu and the other search windows are served here, once per file.
  void FileDone(int filesDone, int fileCount) override {
    if (abortsDisabled_) return;
    progress_.SetFolderProgress(Percent(filesDone, fileCount));
    const DWORD now = GetTickCount();
    if (fromPack_ && now - lastTurn_ < kPackTurnIntervalMs) return;
    lastTurn_ = now;
    const bool paint = now - lastPaint_ >= kPaintIntervalMs;
    if (paint) {
      lastPaint_ = now;
      AllowPainting(true);
    }
    app_.PumpWaitingMessages(paint);
    if (paint) AllowPainting(false);
  }

  void FolderDone(int foldersDone, int folderCount, int fileCount) override {
    if (abortsDisabled_) return;
    if (fileCount == 0) progress_.SetFolderProgress(100);
    progress_.SetTotalProgress(Percent(foldersDone, folderCount));
  }

 private:
  void AllowPainting(bool on) {
    if (!abortsDisabled_) progress_.HoldRepaints(!on);
    const HWND list = dialog_.ResultList->GetHandle();
    SendMessageA(list, WM_SETREDRAW, on, 0);
    if (on && rowsUnpainted_) InvalidateRect(list, nullptr, TRUE);
    if (on) rowsUnpainted_ = false;
  }

  QuarrixFileSearch& dialog_;
  AbortDialog& progress_;
  owl::TApplication& app_;
  owl::SortedListAdder resultRows_;  // a run may add thousands of rows to the sorted list
  const bool abortsDisabled_;
  const bool animate_;  // sound and animation on, and the progress dialog in use
  int folderPhase_ = 0;
  DWORD lastPaint_;
  DWORD lastTurn_ = 0;
  bool fromPack_ = false;  // the folder in hand is answered from the pack
  bool rowsUnpainted_ = false;
};

}  // namespace

void QuarrixFileSearch::RunSearch() {
  if (!MayRun(guarded::kRunSearch)) return;
  bool finished = false;
  {
    const SearchInProgressScope searching(*SearchStateOf(*this));
    finished = SearchSelectedFolders();
  }
  // The flag is already down while the user reads the report.
  if (finished && ResultList->GetCount() == 0) {
    owl::seam::MessageBeep(MB_ICONEXCLAMATION);
    Box("Sorry, There were no files that matched your query", "No Matches", MB_OK | MB_ICONEXCLAMATION);
  }
}

bool QuarrixFileSearch::SearchSelectedFolders() {
  if (search::IsEmpty(Query)) {
    Box("Please set up a Query.", "Error", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }

  // Neither box is ticked for the Alias and Reserved cabinets: the run then searches the
  // cabinet whose folder rows the list shows.
  const cabinet::CabinetKind cabinetKind = mainBox_->IsChecked()  ? cabinet::CabinetKind::Main
                                           : auxBox_->IsChecked() ? cabinet::CabinetKind::Aux
                                                                  : shownCabinet_;
  search::SearchRequest request;
  const std::string indexPath = SettingsFile::GetString(cabinet::IndexKey(cabinetKind), settings::capacity::kPath);
  request.cabinetDirectory = cabinet::CabinetDirectory(indexPath);
  const bool abortsDisabled =
      settings::IsOn(SettingsFile::GetString(settings::kAbortStatus, settings::capacity::kAbortStatusForSearch));
  StopRequested = 0;

  const std::vector<int> selected = FolderList->GetSelIndexes();
  if (selected.empty()) {
    Box("You must select at least one Cabinet Folder to search.", "Error", MB_OK | MB_ICONEXCLAMATION);
    ::SetFocus(FolderList->GetHandle());
    return false;
  }
  for (int index : selected) request.folderRows.push_back(cabinet::FolderRowFromText(FolderList->GetString(index)));
  // The walk stays on this thread, with every window; only the folders' listings, which under
  // Wine cost more than searching their files in the pack, are taken beside it, from here on.
  const std::unique_ptr<search::Pack> pack = OpenPack(indexPath, request.cabinetDirectory);
  request.pack = pack.get();
  std::optional<search::FolderListings> listings;
  if (pack) request.listings = &listings.emplace(request, kListingThreads);
  ResultList->ClearList();

  if (!abortsDisabled) {
    Progress->SetTotalProgress(0);
    Progress->Create();
    Progress->Show(SW_SHOW);
  }
  const bool sound =
      settings::IsOn(SettingsFile::GetString(settings::kSoundAndAnimation, settings::capacity::kSoundAndAnimation));
  request.dateOrder =
      SettingsFile::GetString(settings::kDateFormat, settings::capacity::kDateFormat) == settings::kEuropean
          ? search::DateOrder::European
          : search::DateOrder::American;
  const bool animate = sound && !abortsDisabled;
  if (animate) {
    // Without the program's own path there is no sound to name: the run stays silent.
    const std::string soundFile = FileBesideProgram("book.wav");
    if (!soundFile.empty()) owl::seam::SndPlaySound(soundFile.c_str(), SND_ASYNC | SND_NODEFAULT | SND_LOOP);
  }
  SubjectOnly = search::IsSubjectOnly(Query) ? 1 : 0;
  request.query = Query;

  WindowSearchRun window(*this, *GetApplication(), abortsDisabled, animate);
  search::SearchEngine engine;
  const search::SearchOutcome outcome = engine.Run(request, StopRequested, window);
  listings.reset();
  window.RunEnded();
  std::string packError;
  if (pack) pack->Finish(packError);
  if (outcome.end == search::SearchEnd::DirectoryError)
    Box("Cannot find folder directory for data.", "Directory Error", MB_OK | MB_ICONEXCLAMATION);

  if (animate) owl::seam::SndPlaySound(nullptr, SND_ASYNC | SND_NODEFAULT);
  if (!abortsDisabled) {
    Progress->SetFolderProgress(0);
    Progress->SetTotalProgress(0);
    Progress->Destroy(IDCANCEL);
  }
  if (waitCursorHeld_) HoldWaitCursor(false);
  return outcome.end != search::SearchEnd::DirectoryError;
}
