// The program-wide search flag and the one guard of every command that would disturb a running
// search. A search window's command names its entry of the table below and asks Admit first;
// the refusal texts, captions and icons of all of them stand here, side by side.
#pragma once

#include <windows.h>

#include <cstdint>

namespace owl {
class TWindow;
}  // namespace owl

// The holder of `SearchInProgress`: the application object (TApp derives from it). A window
// reaches it through its application; the windows below the application need nothing more of it.
class SearchState {
 public:
  virtual ~SearchState() = default;

  // 1 while a search runs in any search window; set and cleared only by SearchInProgressScope.
  std::int16_t SearchInProgress = 0;
};

// The search flag of `window`'s application, or null when the application cannot be reached
// (no application, or one that holds no search flag).
SearchState* SearchStateOf(const owl::TWindow& window);

// Sets SearchInProgress while it lives: set at construction, cleared at destruction, whichever
// way the search run ends.
class SearchInProgressScope {
 public:
  explicit SearchInProgressScope(SearchState& state) : state_(state) { state_.SearchInProgress = 1; }
  ~SearchInProgressScope() { state_.SearchInProgress = 0; }
  SearchInProgressScope(const SearchInProgressScope&) = delete;
  SearchInProgressScope& operator=(const SearchInProgressScope&) = delete;

 private:
  SearchState& state_;
};

// One message box of a refusal: its sentence, caption and icon (an MB_ICON* value).
struct Refusal {
  const char* text;
  const char* caption;
  UINT icon;
};

// A guarded command: what it says when the application cannot be reached and while a search runs.
struct GuardedCommand {
  Refusal noApplication;
  Refusal searchRunning;
};

namespace guarded {

inline constexpr Refusal kAccessError{"Internal Error accessing application", "Error", MB_ICONSTOP};
inline constexpr Refusal kPointerError{"There has been an internal error creating a pointer to the application.",
                                       "Error", MB_ICONSTOP};

// The search dialog's own commands.
inline constexpr GuardedCommand kCancel{
    kAccessError,
    {"The Cancel function is suspended until you abort the search !!", "Search in Progress", MB_ICONSTOP}};
inline constexpr GuardedCommand kClose{kAccessError,
                                       {"Please abort search before closing.", "Search in Progress", MB_ICONSTOP}};
inline constexpr GuardedCommand kSetQuery{
    kAccessError, {"Please abort search before changing the query.", "Search in Progress", MB_ICONSTOP}};
inline constexpr GuardedCommand kClear{
    kAccessError, {"Please abort search before attempting to clear this session.", "Search in Progress", MB_ICONSTOP}};
inline constexpr GuardedCommand kSelectAllFolders{
    kAccessError, {"Please abort search before changing folder selection.", "Search in Progress", MB_ICONSTOP}};
inline constexpr GuardedCommand kSwitchCabinet{
    kAccessError,
    {"Please donot change the folder list whilst a search is in progress", "Search in Progress", MB_ICONSTOP}};
inline constexpr GuardedCommand kRunSearch{
    {"There has been an internal error accessing your application", "Error", MB_ICONSTOP},
    {"Please abort the current search before beginning another", "Error", MB_ICONSTOP}};
inline constexpr GuardedCommand kViewFile{
    kPointerError, {"Please abort the current search before attempting to view a file", "Error", MB_ICONEXCLAMATION}};
// The Convert command of the plug-in.
inline constexpr GuardedCommand kConvert{
    kPointerError, {"Please complete a search before attempting any coversions.", "Error", MB_ICONEXCLAMATION}};

}  // namespace guarded

enum class Admission { Admitted, NoApplication, SearchRunning };

// Whether `command` may run now. When it may not, its refusal has been shown in one box (OK
// button, the entry's icon) owned by `owner`.
Admission Admit(const owl::TWindow& owner, const GuardedCommand& command);

// Shows `refusal` in one box with an OK button, owned by `owner`.
void ShowRefusal(const owl::TWindow& owner, const Refusal& refusal);
