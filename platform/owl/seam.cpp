/*
 * Routes calls that reach the user either to the installed handler or to the system. One
 * process-wide pointer decides, and installers stack on it by remembering the handler they
 * replaced.
 */
#include "platform/owl/seam.h"

#include <mmsystem.h>

#include "platform/bwcc/bwcc.h"

namespace owl {
namespace {

SeamHandler* installedHandler = nullptr;

}  // namespace

SeamInstaller::SeamInstaller(SeamHandler& handler) : previous_(installedHandler) { installedHandler = &handler; }

// Nested installers must end in reverse order of creation, or an older handler would be put back
// too early.
SeamInstaller::~SeamInstaller() { installedHandler = previous_; }

namespace seam {

// The handler comes first, so no real box appears while one is installed.
int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  if (installedHandler) return installedHandler->MessageBox(owner, text, caption, type);
  if (bwcc::IsRegistered()) return bwcc::MessageBox(owner, text.c_str(), caption.c_str(), type);
  return ::MessageBoxA(owner, text.c_str(), caption.c_str(), type);
}

void MessageBeep(UINT type) {
  if (installedHandler) {
    installedHandler->MessageBeep(type);
    return;
  }
  ::MessageBeep(type);
}

BOOL SndPlaySound(const char* soundName, UINT flags) {
  if (installedHandler) return installedHandler->SndPlaySound(soundName, flags);
  return sndPlaySoundA(soundName, flags);
}

bool OpenFileName(OPENFILENAMEA& dialog, DWORD& extendedError) {
  if (installedHandler) return installedHandler->OpenFileName(dialog, extendedError);
  if (GetOpenFileNameA(&dialog)) {
    extendedError = 0;
    return true;
  }
  // Read straight after the failed call, before another common dialog call can replace the code.
  extendedError = CommDlgExtendedError();
  return false;
}

void ModalDialogReady(HWND dialog, int resourceId) {
  if (installedHandler) installedHandler->ModalDialogReady(dialog, resourceId);
}

}  // namespace seam
}  // namespace owl
