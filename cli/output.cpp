#include <cstdio>

#include "cli/commands.h"

namespace cli {

bool WriteOut(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && !std::ferror(stdout);
}

bool FlushOut() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

int OutputFailed(const char* command) {
  std::fprintf(stderr, "%s: cannot write the output\n", command);
  return 2;
}

int PrintHelp(const char* command, std::string_view text) {
  return WriteOut(text) && FlushOut() ? 0 : OutputFailed(command);
}

}  // namespace cli
