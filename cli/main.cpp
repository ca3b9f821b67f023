#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "quarrix_version.h"

namespace {

const char kUsage[] =
    "usage: quarrix folders INDEX\n"
    "       quarrix search INDEX [--folder NAME]... [--american] TERM [JOIN TERM]\n"
    "       quarrix show [--american] PATH POSITION\n"
    "       quarrix --version\n"
    "Run 'quarrix COMMAND --help' for the details of one command.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (cli::IsHelpOption(argv[1])) return cli::PrintHelp("quarrix", kUsage);
  if (std::strcmp(argv[1], "--version") == 0)
    return cli::PrintHelp("quarrix", std::string("quarrix ") + QUARRIX_VERSION + "\n");
  cli::Arguments arguments(argv + 2, argv + argc);
  if (std::strcmp(argv[1], "folders") == 0) return cli::RunFolders(arguments);
  if (std::strcmp(argv[1], "search") == 0) return cli::RunSearch(arguments);
  if (std::strcmp(argv[1], "show") == 0) return cli::RunShow(arguments);
  if (argv[1][0] == '-') std::fprintf(stderr, "quarrix: %s\n", cli::UnknownOption(argv[1]).c_str());
  else std::fprintf(stderr, "quarrix: unknown command '%s'\n", argv[1]);
  std::fputs(kUsage, stderr);
  return 2;
}
