// A KOBALTX1.DLL for tests: the program's import by ordinal 2 binds to it like to the real one,
// and its answer is chosen by the test through the environment.
#include <cstdlib>

#include "plugin/conversion_setup.h"
#include "plugin/test_library/test_library_call.h"

namespace {

SetupManagerCall lastCall{};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" int WINAPI WEP(int) { return 1; }

extern "C" short WINAPI SetupManager(HWND owner, short selectedCount, ConversionSetup* setup) {
  lastCall.calls++;
  lastCall.owner = owner;
  lastCall.selectedCount = selectedCount;
  lastCall.setupZeroFilled = true;
  for (unsigned char byte : setup->bytes)
    if (byte != 0) lastCall.setupZeroFilled = false;
  char answer[16];
  const DWORD length = GetEnvironmentVariableA(kSetupResultVariable, answer, sizeof answer);
  return static_cast<short>(length > 0 && length < sizeof answer ? std::atoi(answer) : 0);
}

extern "C" const SetupManagerCall* WINAPI LastSetupManagerCall() { return &lastCall; }
