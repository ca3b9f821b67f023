#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/text_codec.h"
#include "platform/console/console.h"
#include "quarrix_version.h"

namespace {

const char kIntro[] =
    "Lists, searches, prints and exports the messages of a File Cabinet (cabinet.dat and its\n"
    "folder directories), reading it only.\n";

// The program's own options: --help, --version and --generate, alone on the line.
int RunProgramOption(const cli::Arguments& arguments) {
  cli::ArgumentReader reader(cli::Command::Program, arguments);
  cli::Word word;
  std::string error;
  if (reader.Next(word, error) && word.kind == cli::Word::Kind::Option) {
    cli::Word more;
    if (!reader.Next(more, error) || more.kind != cli::Word::Kind::End) {
      if (error.empty()) error = "'" + word.written + "' stands alone";
    } else if (word.option->id == cli::Option::Help) {
      return cli::PrintHelp("quarrix", cli::HelpOf(cli::Command::Program, kIntro, ""));
    } else {
      return cli::PrintHelp("quarrix", std::string("quarrix ") + QUARRIX_VERSION + "\n");
    }
  }
  std::fprintf(stderr, "quarrix: %s\n", error.c_str());
  std::fputs(cli::ProgramUsage().c_str(), stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  console::UseBinaryOutput();
  if (argc < 2) {
    std::fputs(cli::ProgramUsage().c_str(), stderr);
    return 2;
  }
  // --raw right after the command's name takes the arguments as bytes; otherwise they are text.
  const bool raw = argc > 2 && std::strcmp(argv[2], "--raw") == 0;
  const cli::TextCodec codec(raw);
  cli::Arguments arguments = codec.Raw() ? console::ByteArguments(argc, argv) : console::TextArguments(argc, argv);
  if (argv[1][0] == '-') return RunProgramOption(arguments);
  arguments.erase(arguments.begin());
  if (std::strcmp(argv[1], "folders") == 0) return cli::RunFolders(arguments, codec);
  if (std::strcmp(argv[1], "search") == 0) return cli::RunSearch(arguments, codec);
  if (std::strcmp(argv[1], "show") == 0) return cli::RunShow(arguments, codec);
  if (std::strcmp(argv[1], "export") == 0) return cli::RunExport(arguments, codec);
  if (std::strcmp(argv[1], "cache") == 0) return cli::RunCache(arguments, codec);
  std::fprintf(stderr, "quarrix: unknown command '%s'\n", argv[1]);
  std::fputs(cli::ProgramUsage().c_str(), stderr);
  return 2;
}
