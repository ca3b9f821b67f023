/*
 * Swaps the program's file name for another.
 */
#include "winbase/program_file.h"

#include <windows.h>

std::string FileBesideProgram(const char* fileName) {
  char program[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
  // A length of MAX_PATH means the path was cut short.
  if (length == 0 || length >= MAX_PATH) return {};
  const std::string path(program, length);
  return path.substr(0, path.rfind('\\') + 1) + fileName;
}
