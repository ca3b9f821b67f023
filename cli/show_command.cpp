#include <cstdio>

#include "cli/commands.h"

namespace cli {

int RunShow(const Arguments&) {
  std::fputs("quarrix show: not built yet\n", stderr);
  return 2;
}

}  // namespace cli
