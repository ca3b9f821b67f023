// The three-dimensional look of the program's controls, switched on for the application.
// Win32 draws dialogs and their controls in 3-D by itself (every dialog of a program marked for
// Windows 4.0 or later gets DS_3DLOOK), so the switch only records that the program asked for
// the look; there is no library to load.
#pragma once

#include <windows.h>

namespace ctl3d {

bool Register(HINSTANCE module);
void Unregister(HINSTANCE module);
bool IsRegistered();

}  // namespace ctl3d
