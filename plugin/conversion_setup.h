// The one call that crosses from QUARRIX.EXE into the conversion library KOBALTX1.DLL, declared
// once for both sides. The program imports SetupManager by ordinal 2 (plugin/kobaltx1_import.def);
// the library exports it as "_SetupManager" (plugin/kobaltx1.def).
#ifndef QUARRIX_PLUGIN_CONVERSION_SETUP_H
#define QUARRIX_PLUGIN_CONVERSION_SETUP_H

#include <windows.h>

// The setup record handed to SetupManager. The program passes it zero-filled and this version of
// the library neither reads nor writes it, so its 80 bytes carry no layout yet.
struct ConversionSetup {
  unsigned char bytes[80];
};
static_assert(sizeof(ConversionSetup) == 80, "the setup record is 80 bytes on both sides");

// The library builds with KOBALTX1_BUILDING defined; the program calls the entry through its
// import table.
#ifdef KOBALTX1_BUILDING
#define KOBALTX1_ENTRY
#else
#define KOBALTX1_ENTRY __declspec(dllimport)
#endif

// Sets up the Conversion Manager for `selectedCount` (at least 1) rows of the result list whose
// search dialog is `owner`. Result: -1 when the library has told the user everything itself,
// another negative value as an error number for the program to report, 0 or more for success.
extern "C" KOBALTX1_ENTRY short WINAPI SetupManager(HWND owner, short selectedCount, ConversionSetup* setup);

// The library's other entries, reached only by name or ordinal; the program never calls them.
using PassDataEntry = short(WINAPI*)();
using TestResponsesEntry = short(WINAPI*)();
using ExitProcedureEntry = int(WINAPI*)(int exitType);

#endif
