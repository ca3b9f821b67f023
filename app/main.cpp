// QUARRIX.EXE: the program entry.
#include <windows.h>

#include "app/TApp.h"

// The show command must be stored before Run, because InitMainWindow reads and may replace it.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
  auto* application = new TApp;
  application->nCmdShow = showCommand;
  const int result = application->Run();
  delete application;
  return result;
}
