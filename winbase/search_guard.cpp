/*
 * Turns a command away with one message box when its window's application cannot be reached or a
 * search is already running there.
 */
#include "winbase/search_guard.h"

#include "platform/owl/application.h"
#include "platform/owl/seam.h"
#include "platform/owl/window.h"

SearchState* SearchStateOf(const owl::TWindow& window) { return dynamic_cast<SearchState*>(window.GetApplication()); }

void ShowRefusal(const owl::TWindow& owner, const Refusal& refusal) {
  owl::seam::MessageBox(owner.GetHandle(), refusal.text, refusal.caption, MB_OK | refusal.icon);
}

Admission Admit(const owl::TWindow& owner, const GuardedCommand& command) {
  const SearchState* state = SearchStateOf(owner);
  // This test comes first because the flag below is read through the pointer, which the cast may
  // leave null.
  if (!state) {
    ShowRefusal(owner, command.noApplication);
    return Admission::NoApplication;
  }
  if (state->SearchInProgress) {
    ShowRefusal(owner, command.searchRunning);
    return Admission::SearchRunning;
  }
  return Admission::Admitted;
}
