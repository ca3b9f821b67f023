#include <cstdio>

#include "cli/commands.h"

namespace cli {

int RunFolders(const Arguments&) {
  std::fputs("quarrix folders: not built yet\n", stderr);
  return 2;
}

}  // namespace cli
