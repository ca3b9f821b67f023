// quarrix search: the search run of a search window, without the window. The matches go to
// standard output in the order --sort asks (each folder's files by name unless told otherwise):
// as result rows, JSON Lines, a count or the paths of the files.
#include <cstdio>
#include <string>
#include <unordered_set>

#include "cli/command_observer.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/message_record.h"
#include "cli/options.h"
#include "cli/search_arguments.h"

namespace cli {
namespace {

const char kIntro[] =
    "Searches the folders of the cabinet index INDEX (a cabinet.dat) and prints one result row per\n"
    "matching message: folder name, second header string, subject, date, path and position,\n"
    "tab-separated. The options may stand before and after INDEX and after the query.\n";
const char kOutro[] =
    "PATTERN is taken as it stands, also when it begins with '-'; 1 to 148 characters of the\n"
    "cabinet. A PATTERN of several words goes in quotes: text \"new year\".\n"
    "--json fields: folder, folder_reference, second_header, subject, date, date_iso, date_kind,\n"
    "path, position.\n"
    "Text: patterns and folder names are taken in the locale's encoding (UTF-8) and converted to\n"
    "the cabinet's Windows-1252; a character it cannot hold is an error. Rows are printed in\n"
    "UTF-8; paths as the file system holds them. Under a locale whose character set is neither\n"
    "UTF-8 nor ASCII, text is taken and printed as the cabinet's bytes, as with --raw. --json is\n"
    "UTF-8 always.\n"
    "A folder directory that cannot be listed and a file that cannot be read whole are named\n"
    "on standard error with the reason, one line each; the search goes on with the rest.\n"
    "Exit status: 0 something matched, 1 nothing matched, 2 an error: bad usage, an index that\n"
    "cannot be read, a folder named that the cabinet does not have or whose directory is not\n"
    "there, or a run that could not read everything (the rows found are printed all the same).\n"
    "Examples:\n"
    "  quarrix search ~/client/CAB/cabinet.dat --folder \"Club Meetings\" subject meeting\n"
    "  quarrix search ~/client/CAB/cabinet.dat -c text the\n"
    "  quarrix search ~/client/CAB/cabinet.dat --sort date --after 1996-01-01 -l author-name hollis\n"
    "  quarrix search ~/client/CAB/cabinet.dat -l0 author-name hollis | xargs -0 ls -l\n";

enum class Output { Rows, Json, Count, FilesWithMatches };

// Each message's record is made by Format (on the parallel run's workers) and written by
// AddFormatted, in the order the run (or --sort date) delivers them.
class PrintingObserver : public CommandObserver, public search::MessageFormatter {
 public:
  PrintingObserver(Output output, char end, const TextCodec& codec, search::DateOrder order)
      : CommandObserver("search"), output_(output), end_(end), codec_(codec), order_(order) {}

  // The first failed write stops the run: no folder after it is searched.
  bool AddRow(const std::string& row, const search::FoundMessage& message) override {
    std::string bytes;
    Format(message, bytes);
    return AddFormatted(row, bytes);
  }
  const search::MessageFormatter* Formatter() const override { return this; }

  // The message as printed, its end included; nothing for --count.
  void Format(const search::FoundMessage& message, std::string& out) const override {
    switch (output_) {
      case Output::Rows: out += RowText(search::MakeHitRow(message.hit, order_), message); break;
      case Output::Json: out += JsonObject(RowRecord(message, order_)); break;
      case Output::Count: return;
      case Output::FilesWithMatches: out.append(message.hit.path); break;
    }
    out += end_;
  }
  // The first failed write stops the run: no folder after it is searched. A file's path is
  // printed once.
  bool AddFormatted(const std::string&, std::string_view bytes) override {
    if (output_ == Output::FilesWithMatches && !printedPaths_.insert(std::string(bytes)).second) return true;
    writeFailed_ = !WriteOut(bytes);
    return !writeFailed_;
  }

  bool WriteFailed() const { return writeFailed_; }

 private:
  // The row with its text fields as the terminal shows them; its path and position (the last
  // two fields, which hold no cabinet text) as they stand.
  std::string RowText(const std::string& row, const search::FoundMessage& message) const {
    if (codec_.Raw()) return row;
    const std::size_t tail = message.hit.path.size() + std::to_string(message.hit.position).size() + 2;
    return codec_.FromCabinet(std::string_view(row).substr(0, row.size() - tail)) + row.substr(row.size() - tail);
  }

  const Output output_;
  const char end_;  // of every row, path or object: a line end, or NUL (--null)
  const TextCodec& codec_;
  const search::DateOrder order_;
  std::unordered_set<std::string> printedPaths_;
  bool writeFailed_ = false;
};

}  // namespace

int RunSearch(const Arguments& arguments, const TextCodec& codec) {
  Output output = Output::Rows;
  bool null = false;
  const OwnOption outputOption = [&](const Word& word, std::string&) {
    switch (word.option->id) {
      case Option::Json: output = Output::Json; return true;
      case Option::Count: output = Output::Count; return true;
      case Option::FilesWithMatches: output = Output::FilesWithMatches; return true;
      case Option::Null: null = true; return true;
      default: return false;
    }
  };
  SearchArguments parsed;
  const ArgumentError error = ParseSearchArguments(Command::Search, arguments, codec, true, outputOption, parsed);
  if (parsed.help) return PrintHelp("quarrix search", HelpOf(Command::Search, kIntro, kOutro) + kPackHelp);
  if (!error.text.empty()) {
    Say("quarrix search: %s\n", error.text.c_str());
    if (error.form) Say("%s", UsageOf(Command::Search).c_str());
    return 2;
  }

  PrintingObserver observer(output, null ? '\0' : '\n', codec, parsed.dateOrder);
  search::SearchOutcome outcome;
  const RunResult result = RunCabinetSearch("search", codec, parsed, search::SearchRequest(), observer, outcome);
  if (observer.WriteFailed()) return OutputFailed("quarrix search");
  if (result == RunResult::Ran && output == Output::Count && !WriteOut(std::to_string(outcome.rowsAdded) + "\n"))
    return OutputFailed("quarrix search");
  if (!FlushOut()) return OutputFailed("quarrix search");
  if (result == RunResult::Failed || observer.Problems().Any()) return 2;
  return outcome.rowsAdded > 0 ? 0 : 1;
}

}  // namespace cli
