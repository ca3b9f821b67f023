// What `search` and `export` share: INDEX, --folder, --american and the query's terms on the
// command line, and running the core's search over the folders they name.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_observer.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "cli/text_codec.h"
#include "platform/dosfs/dosfs.h"
#include "search/query.h"
#include "search/search_engine.h"

namespace cli {

struct SearchArguments {
  std::string indexPath;                 // as the file services take it
  std::vector<std::string> folderNames;  // the cabinet's bytes
  search::DateOrder dateOrder = search::DateOrder::European;
  int threads = 0;          // 0: the processors this process may use
  search::QueryList query;  // Count 0: no TERM given
  bool help = false;        // --help was given
  // --sort: the files of a folder by name (the default), by the directory's listing, or every
  // message by its date.
  enum class Order { Path, Listing, Date } order = Order::Path;
  long earliestDate = 0;       // --after, a search::DateNumber; 0: none
  long latestDate = 0;         // --before
  std::string cacheDirectory;  // --cache-dir; empty: the usual place
  bool noCache = false;        // --no-cache
};

// A command's own option (one ParseSearchArguments does not know): true when it took it; sets
// `error` for a bad value.
using OwnOption = std::function<bool(const Word& option, std::string& error)>;

// Why a command line cannot be run: its form (the command then shows its usage lines), or a
// pattern or folder name that the cabinet's encoding cannot hold (the form is sound: no usage).
struct ArgumentError {
  ArgumentError() = default;
  ArgumentError(std::string what, bool ofForm = true) : text(std::move(what)), form(ofForm) {}
  ArgumentError(const char* what) : text(what) {}
  std::string text;  // empty: no error
  bool form = true;
};

// INDEX, then an optional TERM [JOIN TERM], the options of `command` (search or export) read
// by the option table anywhere before, between and after them. --help ends the reading with
// `parsed.help` set. Patterns and folder names are converted by `codec`.
ArgumentError ParseSearchArguments(Command command, const Arguments& arguments, const TextCodec& codec,
                                   bool termRequired, const OwnOption& ownOption, SearchArguments& parsed);

// The closing lines of the help of search and export: what the pack is.
extern const char kPackHelp[];

// How a run over the cabinet ended, for the command's exit code.
enum class RunResult { Ran, Failed };

// Reads the index, picks the folders named (all when none) and runs the engine with the
// request's flags, on the threads asked for, through the cabinet's pack unless it is turned off
// (a pack that cannot be written is one line of warning, and the run goes on). On a failure one line "quarrix COMMAND:
// ..." goes to standard error.
RunResult RunCabinetSearch(const char* command, const TextCodec& codec, const SearchArguments& parsed,
                           search::SearchRequest request, CommandObserver& observer, search::SearchOutcome& outcome);

// Why the cabinet index could not be read, as one line's end.
std::string IndexFailureText(const dosfs::ReadFailure& failure);

}  // namespace cli
