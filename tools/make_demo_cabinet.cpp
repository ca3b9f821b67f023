// Writes the demo cabinet into the directory given as the only argument.
#include <cstdio>

#include "tools/cabinet_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_cabinet DIRECTORY\n");
    return 2;
  }
  std::string root = argv[1];
  bool ok = fixtures::WriteBytes(root + "/CAB/cabinet.dat",
                                 fixtures::CabinetIndexBytes({{"INBOX", "Inbox"}}));
  return ok ? 0 : 1;
}
