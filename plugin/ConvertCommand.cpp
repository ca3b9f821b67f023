#include "plugin/ConvertCommand.h"

#include <windows.h>

#include <climits>
#include <cstdio>
#include <string>

#include "platform/owl/list_box.h"
#include "platform/owl/seam.h"
#include "plugin/conversion_setup.h"
#include "winbase/program_file.h"
#include "winbase/search_guard.h"

namespace {

constexpr char kLibraryFileName[] = "KOBALTX1.DLL";
constexpr int kReportCapacity = 160;

// The count crosses as a 16-bit signed number; the list box holds far more rows than that, so a
// larger selection is passed as the largest count the call can carry instead of wrapping negative.
short SelectedCountForCall(int selected) { return static_cast<short>(selected > SHRT_MAX ? SHRT_MAX : selected); }

}  // namespace

void ConvertSelectedHits(owl::TWindow& ownerWindow, owl::TListBox& resultList) {
  if (Admit(ownerWindow, guarded::kConvert) != Admission::Admitted) return;
  const HWND owner = ownerWindow.GetHandle();
  ConversionSetup setup{};
  const int selected = resultList.GetSelCount();
  if (selected <= 0) {
    owl::seam::MessageBox(owner, "You must select at least one record to convert.", "Error",
                          MB_OK | MB_ICONEXCLAMATION);
    SetFocus(resultList.GetHandle());
    return;
  }

  // Loaded from the program's own directory, where the import at start found it.
  const std::string libraryPath = FileBesideProgram(kLibraryFileName);
  HMODULE library = libraryPath.empty() ? nullptr : LoadLibraryA(libraryPath.c_str());
  if (!library) {
    owl::seam::MessageBox(owner, "Could not load KOBALTX1.DLL", "DLL Loading Problem", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // -1: the library has said what it had to say; zero or more: done.
  const short result = SetupManager(owner, SelectedCountForCall(selected), &setup);
  if (result < -1) {
    char report[kReportCapacity];
    std::snprintf(report, sizeof report, "Could not set up Conversion Manager. Error number %d", result);
    owl::seam::MessageBox(owner, report, "DLL Command Error", MB_OK | MB_ICONSTOP);
  }
  FreeLibrary(library);
}
