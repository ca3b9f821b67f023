#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/text_codec.h"
#include "platform/console/console.h"
#include "quarrix_version.h"

namespace {

const char kIntro[] =
    "Lists, searches, prints and exports the messages of a File Cabinet (cabinet.dat and its\n"
    "folder directories), reading it only.\n";

// The program's own options: --help, --version and --generate KIND, alone on the line.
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
    } else if (word.option->id == cli::Option::Version) {
      return cli::PrintHelp("quarrix", std::string("quarrix ") + QUARRIX_VERSION + "\n");
    } else {
      // "complete-bash" and the like: the table has checked the word.
      return cli::PrintHelp("quarrix", cli::CompletionScript(word.value.substr(word.value.find('-') + 1)));
    }
  }
  cli::Say("quarrix: %s\n", error.c_str());
  cli::Say("%s", cli::ProgramUsage().c_str());
  return 2;
}

int Run(int argc, char** argv) {
  if (argc < 2) {
    cli::Say("%s", cli::ProgramUsage().c_str());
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
  cli::Say("quarrix: unknown command '%s'\n", argv[1]);
  cli::Say("%s", cli::ProgramUsage().c_str());
  return 2;
}

}  // namespace

// Our code throws nothing; the standard library throws when memory or a thread cannot be had.
// Either ends the run with one line and exit 2, after the stack is unwound: an export's
// temporary file is removed as its owner goes.
int main(int argc, char** argv) {
  console::UseBinaryOutput();
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    cli::Say("quarrix: out of memory\n");
  } catch (const std::system_error& error) {
    cli::Say("quarrix: %s\n", error.what());
  }
  return 2;
}
