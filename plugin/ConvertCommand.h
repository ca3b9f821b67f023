// The search dialog's Convert command (button 114): hands the number of selected result rows to
// the Conversion Manager in KOBALTX1.DLL and reports what it answers.
#pragma once

namespace owl {
class TListBox;
class TWindow;
}  // namespace owl

// `owner` is the window that runs the command (the search dialog) and `resultList` the list whose
// selected rows are converted. Refuses, with one message box owned by `owner`, when the
// application object cannot be reached, while a search runs in any window, and when no row of
// `resultList` is selected (the list then gets the focus). Otherwise holds one more use of KOBALTX1.DLL, loaded from
// the program's own directory, for the call of SetupManager through the program's import; reports a negative answer
// other than -1 as an error number; and frees the library again.
void ConvertSelectedHits(owl::TWindow& owner, owl::TListBox& resultList);
