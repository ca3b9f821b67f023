#include <cstdio>

#include "cli/commands.h"

namespace cli {

int RunSearch(const Arguments&) {
  std::fputs("quarrix search: not built yet\n", stderr);
  return 2;
}

}  // namespace cli
