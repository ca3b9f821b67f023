// Identifiers of every resource of QUARRIX.EXE and of every control the program reaches by id.
// They sit below every window of the program, which reaches its template and controls by them,
// and the resource script (app/quarrix.rc) includes them from above.
// Plain #defines only: this header is read by the resource compiler as well as by C++. The
// numbers are part of the program's contract with its resource script; they never change.
#ifndef QUARRIX_WINBASE_RESOURCE_H
#define QUARRIX_WINBASE_RESOURCE_H

#include "platform/bwcc/bwcc_ids.h"

// ---- Menu of the frame window, and the commands it sends ------------------------------------
#define IDR_FRAME_MENU 100

#define IDM_ABOUT 102                   // "&About" / "About QUARRIX"
#define IDM_CABINET_SEARCH 103          // "&Search" / "&Cabinet Search": opens a search window
#define IDM_PREFERENCES_GENERAL 107     // "&Preferences" / "&General"
#define IDM_EXIT 24310                  // "&File" / "E&xit"
#define IDM_WINDOW_CASCADE 24361        // "&Window" / "&Cascade"
#define IDM_WINDOW_ARRANGE_ICONS 24364  // "&Window" / "Arrange &Icons"
#define IDM_WINDOW_CLOSE_ALL 24365      // "&Window" / "Close &All"

// The string table holds the status-bar hint of a command under the command's own id
// (IDM_CABINET_SEARCH, IDM_PREFERENCES_GENERAL, IDM_EXIT and the three Window commands).
// IDM_ABOUT has no hint.

// ---- Dialog templates -----------------------------------------------------------------------
#define IDD_SEARCH_PROGRESS 1  // AbortDialog
#define IDD_SEARCH 3           // QuarrixFileSearch, the client of a search window
#define IDD_MESSAGE_DETAIL 4   // QuarrixView
#define IDD_QUERY_HELPER 5     // QueryDialog
#define IDD_PREFERENCES 6      // GenPrefs
#define IDD_SPLASH 7           // TDlg
#define IDD_ABOUT 22000        // AboutDlg

// ---- Icons ------------------------------------------------------------------------------------
#define IDI_SEARCH_WINDOW 2  // icon of every search window (MDI child)
#define IDI_FRAME 3          // icon of the main frame

// ---- Bitmaps ----------------------------------------------------------------------------------
// 32 x 32, 16 colours.
#define IDB_BOOK_STACK 1   // idle frame of the file animation; control bar Cabinet Search
#define IDB_BOOK_CLOSED 2  // a single closed book; not used by any window
#define IDB_BOOK_OPEN_1 3  // open book, pages turning (three phases)
#define IDB_BOOK_OPEN_2 4
#define IDB_BOOK_OPEN_3 5
#define IDB_BUTTON_EXIT 6            // control bar: Exit
#define IDB_BUTTON_PREFERENCES 7     // control bar: Preferences
#define IDB_BUTTON_CASCADE 8         // control bar: Cascade
#define IDB_BUTTON_CLOSE_ALL 9       // control bar: Close All
#define IDB_BUTTON_ARRANGE_ICONS 10  // control bar: Arrange Icons
#define IDB_PAGE_WITH_PENCIL 11      // frame 3 of the Message Detail picture
#define IDB_NEWSPAPER 12             // frame 4 of the Message Detail picture
#define IDB_ENVELOPE_STACK 13        // frame 1 of the Message Detail picture (the one shown)
#define IDB_PAGE_OF_TEXT 14          // frame 2 of the Message Detail picture
#define IDB_MAGNIFIER 15             // not used by any window
#define IDB_CARD_DRAWER 16           // not used by any window
#define IDB_CABINET_UPPER_OPEN 17    // idle frame of the folder animation
#define IDB_CABINET_CLOSED 18
#define IDB_CABINET_LOWER_OPEN 19
// The bitmap buttons of the splash window and the about box show the bitmap numbered
// control id + BITMAP_BUTTON_ID_OFFSET (1000, platform/bwcc/bwcc_ids.h).
#define IDB_LOGO_GLOBE 1100  // 64 x 64, for control IDC_SPLASH_GLOBE_BUTTON / IDC_ABOUT_GLOBE_BUTTON
#define IDB_LOGO_TITLE 1101  // 256 x 64, for control IDC_SPLASH_TITLE_BUTTON / IDC_ABOUT_TITLE_BUTTON

// ---- Dialog 1: search progress (AbortDialog) --------------------------------------------------
#define IDC_PROGRESS_ABORT 101               // "Abort": posts the stop request to the search dialog
#define IDC_PROGRESS_FOLDER_ANIMATION 102    // place of the folder animation (top left)
#define IDC_PROGRESS_FOLDER_GAUGE_FRAME 103  // hidden frame: where the folder gauge goes
#define IDC_PROGRESS_TOTAL_GAUGE_FRAME 104   // hidden frame: where the total gauge goes
#define IDC_PROGRESS_FILE_ANIMATION 117      // place of the file animation (top right)
#define IDC_PROGRESS_FOLDER_GAUGE 208        // created by the program, not in the template
#define IDC_PROGRESS_TOTAL_GAUGE 209         // created by the program, not in the template

// ---- Dialog 3: search dialog (QuarrixFileSearch) ----------------------------------------------
#define IDC_SEARCH_RUN IDOK_VALUE         // default button "Search"
#define IDC_SEARCH_CANCEL IDCANCEL_VALUE  // "Cancel": closes the search window
#define IDC_SEARCH_CLEAR 105
#define IDC_SEARCH_FOLDER_LIST 106
#define IDC_SEARCH_RESULT_LIST 107
#define IDC_SEARCH_SET_QUERY 108
#define IDC_SEARCH_VIEW_FILE 109
#define IDC_SEARCH_SELECT_ALL_FOLDERS 110
#define IDC_SEARCH_QUERY_DISPLAY 111
#define IDC_SEARCH_MAIN_CABINET 112
#define IDC_SEARCH_AUX_CABINET 113
#define IDC_SEARCH_CONVERT 114
#define IDC_SEARCH_FOLDERS_LABEL 116  // hidden "Available Folders"

// ---- Dialog 4: Message Detail (QuarrixView) ---------------------------------------------------
#define IDC_DETAIL_OK IDCANCEL_VALUE  // "OK" carries the cancel id: it only closes
#define IDC_DETAIL_TEXT 101
#define IDC_DETAIL_NEXT_IN_THREAD 102  // "Nxt"
#define IDC_DETAIL_PREV_IN_THREAD 103  // "Prev"
#define IDC_DETAIL_DUMP_TO_FILE 104
#define IDC_DETAIL_DATE_LABEL 105  // "Receipt Date:"
#define IDC_DETAIL_FROM_LABEL 106  // "FROM:"
#define IDC_DETAIL_COPY_TO_CLIPBOARD 107
#define IDC_DETAIL_PICTURE 108
#define IDC_DETAIL_PREV_HIT 109  // "Up"
#define IDC_DETAIL_NEXT_HIT 110  // "Dwn"
#define IDC_DETAIL_STATUS 111    // free text line under the picture
#define IDC_DETAIL_AUTHOR 1128
#define IDC_DETAIL_RECIPIENT 1129
#define IDC_DETAIL_MESSAGE_ID 1130
#define IDC_DETAIL_DATE 1131

// ---- Dialog 5: Query Helper (QueryDialog) -----------------------------------------------------
#define IDC_QUERY_OK IDOK_VALUE
#define IDC_QUERY_CANCEL IDCANCEL_VALUE
#define IDC_QUERY_FIELD 100
#define IDC_QUERY_CONTAINS 101
#define IDC_QUERY_NOT_CONTAINS 102
#define IDC_QUERY_PATTERN 103
#define IDC_QUERY_CASE_SENSITIVE 104
#define IDC_QUERY_WHOLE_WORDS 105
#define IDC_QUERY_AND 106
#define IDC_QUERY_OR 107
#define IDC_QUERY_NOT 108

// ---- Dialog 6: Preferences (GenPrefs) ---------------------------------------------------------
#define IDC_PREFS_OK IDOK_VALUE
#define IDC_PREFS_CANCEL IDCANCEL_VALUE
#define IDC_PREFS_DUMP_FILE_PATH 130
#define IDC_PREFS_BROWSE_DUMP_FILE 131
#define IDC_PREFS_DUMP_HEADER 132
#define IDC_PREFS_BROWSE_MAIN_CABINET 133
#define IDC_PREFS_MAIN_CABINET_PATH 134
#define IDC_PREFS_DISABLE_ABORTS 135
#define IDC_PREFS_BROWSE_AUX_CABINET 136
#define IDC_PREFS_DEFAULT_MAIN 137
#define IDC_PREFS_DEFAULT_AUX 138
#define IDC_PREFS_AUX_CABINET_PATH 139
#define IDC_PREFS_SOUND_AND_ANIMATION 140
#define IDC_PREFS_DATE_AMERICAN 141
#define IDC_PREFS_DATE_EUROPEAN 142

// ---- Dialog 7: splash window (TDlg) -----------------------------------------------------------
#define IDC_SPLASH_GLOBE_BUTTON 100  // shows IDB_LOGO_GLOBE
#define IDC_SPLASH_TITLE_BUTTON 101  // shows IDB_LOGO_TITLE

// ---- Dialog 22000: about box (AboutDlg) -------------------------------------------------------
#define IDC_ABOUT_OK IDOK_VALUE
#define IDC_ABOUT_GLOBE_BUTTON 100  // shows IDB_LOGO_GLOBE
#define IDC_ABOUT_TITLE_BUTTON 101  // shows IDB_LOGO_TITLE
#define IDC_ABOUT_VERSION 22001
#define IDC_ABOUT_COPYRIGHT 22002
#define IDC_ABOUT_SPECIAL_BUILD 22003
#define IDC_ABOUT_PANEL 22004  // the shade panel around the title picture and the lines below it

// The standard button ids, spelled out so that this header needs no system header.
#define IDOK_VALUE 1
#define IDCANCEL_VALUE 2

#endif
