// KOBALTX1.DLL, the Conversion Manager. This version is a placeholder: its setup entry tells the
// user that the conversions will come as separate plug-in libraries and declines. It keeps no
// state and links against nothing of the program.
#include "plugin/conversion_setup.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// The library's exit procedure (ordinal 1): nothing to release.
extern "C" int WINAPI WEP(int) { return 1; }

extern "C" short WINAPI SetupManager(HWND owner, short, ConversionSetup*) {
  MessageBoxA(owner,
              "Converting the messages of the file cabinet to text and to database formats such as "
              "Paradox and dBase will be available at a later date, as separate plug-in libraries.",
              "Quarrix Conversion Manager", MB_OK | MB_ICONEXCLAMATION);
  return -1;
}

extern "C" short WINAPI PassData() { return 1; }

extern "C" short WINAPI TestResponses() { return 1; }
