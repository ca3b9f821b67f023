// quarrix search: the search run of a search window, without the window. The matches go to
// standard output in the order the search finds them: as result rows, JSON Lines, a count or
// the paths of the files.
#include <cstdio>
#include <string>
#include <unordered_set>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/message_record.h"
#include "cli/search_arguments.h"
#include "platform/dosfs/dosfs.h"

namespace cli {
namespace {

const char kUsage[] = "usage: quarrix search [--raw] INDEX [OPTION]... TERM [JOIN TERM]\n";
const char kHelp[] =
    "Searches the folders of the cabinet index INDEX (a cabinet.dat) and prints one result row per\n"
    "matching message: folder name, second header string, subject, date, path and position,\n"
    "tab-separated.\n"
    "  --raw                patterns, folder names and rows as the cabinet's own bytes\n"
    "                       (Windows-1252); only right after 'search'\n"
    "  --folder NAME        search the folders with this display name (repeatable, in the order\n"
    "                       given); without it every folder is searched, the two baskets included\n"
    "  --american           dates as month/day/year (default day/month/year)\n"
    "  --threads N          search on N threads (default: the processors this process may use);\n"
    "                       the rows come in the same order whatever N is\n"
    "  --json               one JSON object per match (JSON Lines, UTF-8): folder,\n"
    "                       folder_reference, second_header, subject, date, date_iso, date_kind,\n"
    "                       path, position\n"
    "  --count              print only the number of matching messages\n"
    "  --files-with-matches print each matching message file's path once\n"
    "  --not                the field must not contain the pattern\n"
    "  --case               compare with case\n"
    "  --whole-words        the pattern must stand as a whole word\n"
    "The options may stand before or after INDEX. PATTERN is taken as it stands, also when it\n"
    "begins with '-'; 1 to 148 characters of the cabinet.\n"
    "Text: patterns and folder names are taken in the locale's encoding (UTF-8) and converted to\n"
    "the cabinet's Windows-1252; a character it cannot hold is an error. Rows are printed in\n"
    "UTF-8; paths as the file system holds them. Under a locale whose character set is neither\n"
    "UTF-8 nor ASCII, text is taken and printed as the cabinet's bytes, as with --raw. --json is\n"
    "UTF-8 always.\n"
    "Exit status: 0 something matched, 1 nothing matched, 2 an error.\n";

enum class Output { Rows, Json, Count, FilesWithMatches };

class PrintingObserver : public search::SearchObserver {
 public:
  PrintingObserver(Output output, const TextCodec& codec, search::DateOrder order)
      : output_(output), codec_(codec), order_(order) {}

  bool EnterDirectory(const std::string& directory) override { return dosfs::IsDirectory(directory); }
  // A script wants every file it can get: the answer is always to go on, with a note.
  bool OpenFailed(const std::string& fileName) override {
    std::fprintf(stderr, "quarrix search: cannot open the file '%s'; passed over\n", fileName.c_str());
    return true;
  }
  // The first failed write stops the run: no folder after it is searched.
  bool AddRow(const std::string& row, const search::FoundMessage& message) override {
    switch (output_) {
      case Output::Rows: return Print(RowText(row, message));
      case Output::Json: return Print(JsonObject(RowRecord(message, order_)));
      case Output::Count: return true;
      case Output::FilesWithMatches:
        return !printedPaths_.insert(std::string(message.hit.path)).second || Print(std::string(message.hit.path));
    }
    return true;
  }

  bool WriteFailed() const { return writeFailed_; }

 private:
  bool Print(const std::string& line) {
    writeFailed_ = !WriteOut(line) || !WriteOut("\n");
    return !writeFailed_;
  }

  // The row with its text fields as the terminal shows them; its path and position (the last
  // two fields, which hold no cabinet text) as they stand.
  std::string RowText(const std::string& row, const search::FoundMessage& message) const {
    if (codec_.Raw()) return row;
    const std::size_t tail = message.hit.path.size() + std::to_string(message.hit.position).size() + 2;
    return codec_.FromCabinet(std::string_view(row).substr(0, row.size() - tail)) + row.substr(row.size() - tail);
  }

  const Output output_;
  const TextCodec& codec_;
  const search::DateOrder order_;
  std::unordered_set<std::string> printedPaths_;
  bool writeFailed_ = false;
};

}  // namespace

int RunSearch(const Arguments& arguments, const TextCodec& codec) {
  for (std::size_t i = 0; i < arguments.size() && i < 2; ++i) {
    if (IsHelpOption(arguments[i]))
      return PrintHelp("quarrix search", std::string(kUsage) + kTermSyntax + kHelp + kCacheOptionsHelp);
  }
  Output output = Output::Rows;
  int outputsChosen = 0;
  const OwnOption outputOption = [&](const Arguments& given, std::size_t& at, std::string& error) {
    const std::string& argument = given[at];
    if (argument == "--json")
      output = Output::Json;
    else if (argument == "--count")
      output = Output::Count;
    else if (argument == "--files-with-matches")
      output = Output::FilesWithMatches;
    else
      return false;
    if (++outputsChosen > 1) error = "--json, --count and --files-with-matches exclude each other";
    return true;
  };
  SearchArguments parsed;
  const ArgumentError error = ParseSearchArguments(arguments, codec, true, outputOption, parsed);
  if (!error.text.empty()) {
    std::fprintf(stderr, "quarrix search: %s\n", error.text.c_str());
    if (error.form) {
      std::fputs(kUsage, stderr);
      std::fputs(kTermSyntax, stderr);
    }
    return 2;
  }

  PrintingObserver observer(output, codec, parsed.dateOrder);
  search::SearchOutcome outcome;
  const RunResult result = RunCabinetSearch("search", codec, parsed, search::SearchRequest(), observer, outcome);
  if (observer.WriteFailed()) return OutputFailed("quarrix search");
  if (result == RunResult::Ran && output == Output::Count && !WriteOut(std::to_string(outcome.rowsAdded) + "\n"))
    return OutputFailed("quarrix search");
  if (!FlushOut()) return OutputFailed("quarrix search");
  if (result == RunResult::Failed) return 2;
  return outcome.rowsAdded > 0 ? 0 : 1;
}

}  // namespace cli
