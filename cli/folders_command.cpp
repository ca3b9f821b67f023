/*
 * Turns a cabinet index into a listing, one text line or JSON object per folder row. The command
 * line is read to its end first, then the whole index is loaded into a vector, and only then is
 * each row resolved, formatted and written, so a usage error or an unreadable index leaves no
 * partial listing. Both of those return 2, while a failed write returns what OutputFailed gives.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "cabinet/cabinet.h"
#include "cabinet/windows1252.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/message_record.h"
#include "cli/options.h"
#include "cli/search_arguments.h"
#include "cli/text_codec.h"
#include "platform/console/console.h"
#include "platform/dosfs/dosfs.h"

namespace cli {
namespace {

const char kIntro[] =
    "Lists the folders of the cabinet index INDEX (a cabinet.dat), one folder row per line:\n"
    "the display name, a tab and the directory reference, in index order, followed by the two\n"
    "basket rows.\n";
const char kOutro[] =
    "--json fields: folder, folder_reference, directory (the folder's directory as the disk\n"
    "spells it; null when the reference names none of the cabinet's).\n"
    "Rows are printed in UTF-8 (under a locale whose character set is neither UTF-8 nor ASCII,\n"
    "as the cabinet's bytes, as with --raw); --json is UTF-8 always.\n"
    "Examples:\n"
    "  quarrix folders ~/client/CAB/cabinet.dat\n"
    "  quarrix folders --json ~/client/CAB/cabinet.dat\n";

}  // namespace

int RunFolders(const Arguments& arguments, const TextCodec& codec) {
  bool json = false;
  char end = '\n';
  std::string indexPath;
  std::size_t operands = 0;
  ArgumentReader reader(Command::Folders, arguments);
  std::string error;
  // The error is tested before the reader is asked for more, so the first error stops the loop and
  // is the one reported.
  for (Word word; error.empty() && reader.Next(word, error) && word.kind != Word::Kind::End;) {
    if (word.kind == Word::Kind::Operand) {
      // A path that begins with "-" is reached as "./-name" or after "--".
      if (++operands == 1) indexPath = codec.PathArgument(word.written);
    } else if (word.option->id == Option::Help) {
      // Help returns as soon as it is met, so it needs no INDEX and later words are not read.
      return PrintHelp("quarrix folders", HelpOf(Command::Folders, kIntro, kOutro));
    } else if (word.option->id == Option::Json) {
      json = true;
    } else if (word.option->id == Option::Null) {
      end = '\0';
    }
  }
  // Operands are counted past the first, so "a b" gives 2 and is refused rather than listing "a"
  // alone.
  if (error.empty() && operands != 1) error = operands == 0 ? "missing INDEX" : "one INDEX only";
  if (error.empty() && indexPath.empty()) error = "an empty INDEX";
  if (!error.empty()) {
    Say("quarrix folders: %s\n", error.c_str());
    Say("%s", UsageOf(Command::Folders).c_str());
    return 2;
  }
  std::vector<cabinet::FolderRow> rows;
  dosfs::ReadFailure failure;
  // Only CannotOpen ends the run here; after any other result the rows held in the vector are
  // listed.
  if (cabinet::ReadFolderRows(indexPath, rows, &failure) == cabinet::IndexError::CannotOpen) {
    Say("quarrix folders: cannot read the cabinet index '%s': %s\n", indexPath.c_str(),
        IndexFailureText(failure).c_str());
    return 2;
  }
  // The directories as a search finds them: from the index made absolute, as the disk spells them.
  const std::string cabinetDirectory = cabinet::CabinetDirectory(dosfs::AbsolutePath(indexPath));
  for (const cabinet::FolderRow& row : rows) {
    const std::string directory = cabinet::ResolveFolderDirectory(cabinetDirectory, row);
    // An empty directory string is what OptionalTextField turns into null, so the no-directory
    // marker is mapped to it. The text form does not use the directory.
    const std::string line =
        json ? JsonObject({TextField("folder", cabinet::Windows1252ToUtf8(row.displayName)),
                           TextField("folder_reference", cabinet::Windows1252ToUtf8(row.reference)),
                           OptionalTextField("directory", directory == cabinet::kNoFolderDirectory
                                                              ? std::string()
                                                              : console::PathToUtf8(dosfs::NativePath(directory)))})
             : codec.FromCabinet(row.Text());
    // The terminator is passed with an explicit length of 1, since a NUL read as a C string would
    // have length 0.
    if (!WriteOut(line) || !WriteOut(std::string_view(&end, 1))) return OutputFailed("quarrix folders");
  }
  // Buffered output can still fail here, so success is returned only after the flush.
  return FlushOut() ? 0 : OutputFailed("quarrix folders");
}

}  // namespace cli
