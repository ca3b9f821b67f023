// What `search` and `export` share: INDEX, --folder, --american and the query's terms on the
// command line, and running the core's search over the folders they name.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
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
};

// A command's own option at `at`: returns true when it took it (moving `at` to its last
// argument); sets `error` for a bad value.
using OwnOption = std::function<bool(const Arguments& arguments, std::size_t& at, std::string& error)>;

// Why a command line cannot be run: its form (the command then shows its usage lines), or a
// pattern or folder name that the cabinet's encoding cannot hold (the form is sound: no usage).
struct ArgumentError {
  ArgumentError() = default;
  ArgumentError(std::string what, bool ofForm = true) : text(std::move(what)), form(ofForm) {}
  ArgumentError(const char* what) : text(what) {}
  std::string text;  // empty: no error
  bool form = true;
};

// INDEX, then an optional TERM [JOIN TERM]; the options (--folder NAME, --american,
// --threads N and the command's own) may stand before and after INDEX. --raw is taken only as the first argument.
// Patterns and folder names are converted by `codec`.
ArgumentError ParseSearchArguments(const Arguments& arguments, const TextCodec& codec, bool termRequired,
                                   const OwnOption& ownOption, SearchArguments& parsed);

// How a run over the cabinet ended, for the command's exit code.
enum class RunResult { Ran, Failed };

// Reads the index, picks the folders named (all when none) and runs the engine with the
// request's flags, on the threads asked for. On a failure one line "quarrix COMMAND: ..." goes to standard error.
RunResult RunCabinetSearch(const char* command, const TextCodec& codec, const SearchArguments& parsed,
                           search::SearchRequest request, search::SearchObserver& observer,
                           search::SearchOutcome& outcome);

// Why the cabinet index could not be read, as one line's end.
std::string IndexFailureText(const dosfs::ReadFailure& failure);

// What a run could not read, said as it goes: one line on standard error for each folder
// directory that cannot be listed and each file that cannot be read whole ("quarrix COMMAND:
// cannot read 'PATH': REASON; passed over"), and the counts for the exit status and for the
// export's closing line. A file gone since its folder was listed needs no line: it is only
// counted.
class ReadProblems {
 public:
  explicit ReadProblems(const char* command) : command_(command) {}

  void ListFailed(const std::string& directory, const dosfs::ReadFailure& failure);
  void FileFailed(const std::string& directory, const std::string& fileName, const dosfs::ReadFailure& failure);

  // Whether the run did less than everything: it then ends with exit 2.
  bool Any() const { return unlisted_ + unreadable_ + notRegular_ + cut_ > 0; }
  // "2 files passed over (1 unreadable, 1 not a regular file), 1 folder not listed whole": what
  // was passed over and why; "0 files passed over" when nothing was.
  std::string Summary() const;

 private:
  const char* const command_;
  long unlisted_ = 0, unreadable_ = 0, notRegular_ = 0, cut_ = 0, gone_ = 0;
};

// The usage lines of TERM, FIELD and JOIN, for the help texts.
extern const char kTermSyntax[];

}  // namespace cli
