// The stand-in conversion library that tests place beside a copy of the test program under the
// name KOBALTX1.DLL. Its SetupManager answers the number in the environment variable
// QUARRIX_TEST_SETUP_RESULT (0 when unset) and keeps what it was called with.
#pragma once

#include <windows.h>

struct SetupManagerCall {
  int calls;             // how many times SetupManager ran
  HWND owner;            // of the last call
  short selectedCount;   // of the last call
  bool setupZeroFilled;  // whether the last call's 80-byte record was all zero
};

inline constexpr char kSetupResultVariable[] = "QUARRIX_TEST_SETUP_RESULT";
// Exported by name only by the stand-in: finding it tells a test which library the program got.
inline constexpr char kLastSetupCallExport[] = "_LastSetupManagerCall";
using LastSetupManagerCallEntry = const SetupManagerCall*(WINAPI*)();
