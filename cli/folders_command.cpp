#include <cstdio>
#include <string>
#include <vector>

#include "cabinet/cabinet.h"
#include "cabinet/windows1252.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/message_record.h"
#include "cli/search_arguments.h"
#include "cli/text_codec.h"
#include "platform/console/console.h"

namespace cli {
namespace {

const char kUsage[] = "usage: quarrix folders [--raw] [--json] INDEX\n";
const char kHelp[] =
    "Lists the folders of the cabinet index INDEX (a cabinet.dat), one folder row per line:\n"
    "the display name, a tab and the directory reference, in index order, followed by the two\n"
    "basket rows.\n"
    "  --raw    rows as the cabinet's own bytes (Windows-1252); only right after 'folders'\n"
    "  --json   one JSON object per folder (JSON Lines, UTF-8): folder, folder_reference,\n"
    "           directory\n"
    "Rows are printed in UTF-8 (under a locale whose character set is neither UTF-8 nor ASCII,\n"
    "as the cabinet's bytes, as with --raw); --json is UTF-8 always.\n";

}  // namespace

int RunFolders(const Arguments& arguments, const TextCodec& codec) {
  if (arguments.size() == 1 && IsHelpOption(arguments[0]))
    return PrintHelp("quarrix folders", std::string(kUsage) + kHelp);
  bool json = false;
  std::string indexPath;
  bool usageError = false;
  for (std::size_t at = 0; at < arguments.size() && !usageError; ++at) {
    const std::string& argument = arguments[at];
    if (argument == "--raw" && at == 0) continue;
    if (argument == "--json") {
      json = true;
    } else if (argument.size() > 1 && argument[0] == '-') {
      // A path beginning with "-" is taken for an option; "./-name" reaches such a file.
      std::fprintf(stderr, "quarrix folders: %s\n", UnknownOption(argument).c_str());
      usageError = true;
    } else {
      usageError = argument.empty() || argument == "-" || !indexPath.empty();
      indexPath = codec.PathArgument(argument);
    }
  }
  if (usageError || indexPath.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<cabinet::FolderRow> rows;
  dosfs::ReadFailure failure;
  if (cabinet::ReadFolderRows(indexPath, rows, &failure) == cabinet::IndexError::CannotOpen) {
    std::fprintf(stderr, "quarrix folders: cannot read the cabinet index '%s': %s\n", indexPath.c_str(),
                 IndexFailureText(failure).c_str());
    return 2;
  }
  const std::string cabinetDirectory = cabinet::CabinetDirectory(indexPath);
  for (const cabinet::FolderRow& row : rows) {
    const std::string line =
        json ? JsonObject({TextField("folder", cabinet::Windows1252ToUtf8(row.displayName)),
                           TextField("folder_reference", cabinet::Windows1252ToUtf8(row.reference)),
                           TextField("directory",
                                     console::PathToUtf8(cabinet::ResolveFolderDirectory(cabinetDirectory, row)))})
             : codec.FromCabinet(row.Text());
    if (!WriteOut(line) || !WriteOut("\n")) return OutputFailed("quarrix folders");
  }
  return FlushOut() ? 0 : OutputFailed("quarrix folders");
}

}  // namespace cli
