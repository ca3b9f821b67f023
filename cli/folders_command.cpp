#include <cstdio>
#include <string>
#include <vector>

#include "cabinet/cabinet.h"
#include "cli/commands.h"

namespace cli {
namespace {

const char kUsage[] = "usage: quarrix folders INDEX\n";
const char kHelp[] =
    "usage: quarrix folders INDEX\n"
    "Lists the folders of the cabinet index INDEX (a cabinet.dat), one folder row per line:\n"
    "the display name, a tab and the directory reference, as raw bytes in index order,\n"
    "followed by the two basket rows.\n";

}  // namespace

int RunFolders(const Arguments& arguments) {
  if (arguments.size() == 1 && IsHelpOption(arguments[0])) return PrintHelp("quarrix folders", kHelp);
  // A lone "-" or a path beginning with "-" is taken for an option; "./-name" reaches such a file.
  if (arguments.size() != 1 || arguments[0].empty() || arguments[0][0] == '-') {
    if (arguments.size() == 1 && !arguments[0].empty())
      std::fprintf(stderr, "quarrix folders: %s\n", UnknownOption(arguments[0]).c_str());
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& indexPath = arguments[0];
  std::vector<cabinet::FolderRow> rows;
  if (cabinet::ReadFolderRows(indexPath, rows) == cabinet::IndexError::CannotOpen) {
    std::fprintf(stderr, "quarrix folders: cannot open the cabinet index '%s'\n", indexPath.c_str());
    return 2;
  }
  for (const cabinet::FolderRow& folder : rows) {
    if (!WriteOut(folder.Text()) || !WriteOut("\n")) return OutputFailed("quarrix folders");
  }
  return FlushOut() ? 0 : OutputFailed("quarrix folders");
}

}  // namespace cli
