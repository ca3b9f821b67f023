#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/text_codec.h"
#include "platform/console/console.h"
#include "quarrix_version.h"

namespace {

const char kUsage[] =
    "usage: quarrix folders [--raw] [--json] INDEX\n"
    "       quarrix search [--raw] INDEX [--folder NAME]... [--american] [--threads N]\n"
    "                      [--json | --count | --files-with-matches] TERM [JOIN TERM]\n"
    "       quarrix show [--raw] [--json] [--american] PATH POSITION\n"
    "       quarrix export [--raw] INDEX [--folder NAME]... [TERM [JOIN TERM]]\n"
    "                      --format mbox|eml|csv|jsonl --out PATH [--domain DOMAIN] [--force]\n"
    "       quarrix cache status|clear [--cache-dir DIR] [INDEX]\n"
    "       quarrix --version\n"
    "Run 'quarrix COMMAND --help' for the details of one command.\n";

}  // namespace

int main(int argc, char** argv) {
  console::UseBinaryOutput();
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (cli::IsHelpOption(argv[1])) return cli::PrintHelp("quarrix", kUsage);
  if (std::strcmp(argv[1], "--version") == 0)
    return cli::PrintHelp("quarrix", std::string("quarrix ") + QUARRIX_VERSION + "\n");
  // --raw right after the command's name takes the arguments as bytes; otherwise they are text.
  const bool raw = argc > 2 && std::strcmp(argv[2], "--raw") == 0;
  const cli::TextCodec codec(raw);
  cli::Arguments arguments = codec.Raw() ? console::ByteArguments(argc, argv) : console::TextArguments(argc, argv);
  arguments.erase(arguments.begin());
  if (std::strcmp(argv[1], "folders") == 0) return cli::RunFolders(arguments, codec);
  if (std::strcmp(argv[1], "search") == 0) return cli::RunSearch(arguments, codec);
  if (std::strcmp(argv[1], "show") == 0) return cli::RunShow(arguments, codec);
  if (std::strcmp(argv[1], "export") == 0) return cli::RunExport(arguments, codec);
  if (std::strcmp(argv[1], "cache") == 0) return cli::RunCache(arguments, codec);
  if (argv[1][0] == '-')
    std::fprintf(stderr, "quarrix: %s\n", cli::UnknownOption(argv[1]).c_str());
  else
    std::fprintf(stderr, "quarrix: unknown command '%s'\n", argv[1]);
  std::fputs(kUsage, stderr);
  return 2;
}
