// The search dialog's Convert command (button 114): hands the number of selected result rows to
// the Conversion Manager in KOBALTX1.DLL and reports what it answers.
#pragma once

class QuarrixFileSearch;

// Refuses, with one message box owned by the dialog, when the application object cannot be
// reached, while a search runs in any window, and when no result row is selected (the result
// list then gets the focus). Otherwise holds one more use of KOBALTX1.DLL, loaded from the
// program's own directory, for the call of SetupManager through the program's import; reports a
// negative answer other than -1 as an error number; and frees the library again.
void ConvertSelectedHits(QuarrixFileSearch& dialog);
