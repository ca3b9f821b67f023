// Files that ship beside QUARRIX.EXE (the sound, the conversion library). The search run moves
// the current directory to each folder it searches, so such a file is named by its full path,
// never by its bare name.
#pragma once

#include <string>

// `fileName` in the running program's own directory; empty when the program's own path is not
// available.
std::string FileBesideProgram(const char* fileName);
