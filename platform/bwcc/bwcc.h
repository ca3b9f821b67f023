// Our custom controls: the window classes that the dialog templates name, and their message box.
//
//   "BorCheck", "BorRadio"  check box and radio button (the system's, under these names)
//   "BorStatic"             static text (the system's)
//   "BorShade"              shading: a line, a dip line or a sunken panel, by the low word of
//                           its style (SHADE_LINE, SHADE_DIP_LINE, SHADE_PANEL of bwcc_ids.h);
//                           it draws no background and lets the mouse through
//   "BorBtn"                push button: with id IDOK or IDCANCEL the standard OK or Cancel
//                           button; any other id shows the program's bitmap numbered id + 1000
//                           and takes its size (without the bitmap: a plain button with its text)
//   "BorDlg_Gray"           the grey dialog class: dialog, static and button backgrounds grey
//
// Class names match without regard to case. Register before the first dialog is created.
// A BorBtn is drawn when its parent passes WM_DRAWITEM to DrawReflected (every owl window does).
#pragma once

#include <windows.h>

namespace bwcc {

bool Register(HINSTANCE module);
void Unregister(HINSTANCE module);
bool IsRegistered();

// The message box of the custom controls: the system's box, grey like the grey dialogs.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// WM_DRAWITEM sent to a parent: draws the item when it is a BorBtn and returns true.
bool DrawReflected(WPARAM wParam, LPARAM lParam, LRESULT& result);

// The grey of the grey dialogs.
COLORREF GrayColor();

}  // namespace bwcc
