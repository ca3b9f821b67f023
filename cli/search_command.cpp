// quarrix search: the search run of a search window, without the window. The rows go to
// standard output in the order the search finds them.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cabinet/cabinet.h"
#include "cli/commands.h"
#include "platform/dosfs/dosfs.h"
#include "search/parallel_search.h"

namespace cli {
namespace {

const char kUsage[] =
    "usage: quarrix search INDEX [--folder NAME]... [--american] [--threads N] TERM [JOIN TERM]\n"
    "       TERM := [--not] [--case] [--whole-words] FIELD PATTERN\n"
    "       FIELD := text | subject | author-name | author-address | recipient-name | recipient-address\n"
    "       JOIN := and | or | not\n";
const char kHelp[] =
    "Searches the folders of the cabinet index INDEX (a cabinet.dat) and prints one result row per\n"
    "matching message: folder name, second header string, subject, date, path and position,\n"
    "tab-separated, as raw bytes.\n"
    "  --folder NAME   search the folders with this display name (repeatable, in the order given);\n"
    "                  without it every folder is searched, the two baskets included\n"
    "  --american      dates as month/day/year (default day/month/year)\n"
    "  --threads N     search on N threads (default: the processors this process may use); the\n"
    "                  rows come in the same order whatever N is\n"
    "  --not           the field must not contain the pattern\n"
    "  --case          compare with case\n"
    "  --whole-words   the pattern must stand as a whole word\n"
    "PATTERN is taken as it stands, also when it begins with '-'; 1 to 148 characters.\n"
    "Exit status: 0 something matched, 1 nothing matched, 2 an error.\n";

struct FieldName {
  const char* name;
  search::FieldCode code;
};
constexpr FieldName kFields[] = {
    {"text", search::FieldCode::MessageText},       {"subject", search::FieldCode::Subject},
    {"author-name", search::FieldCode::AuthorName}, {"author-address", search::FieldCode::AuthorAddress},
    {"recipient-name", search::FieldCode::RecipientName},
    {"recipient-address", search::FieldCode::RecipientAddress},
};

struct JoinName {
  const char* name;
  search::Connector join;
};
constexpr JoinName kJoins[] = {
    {"and", search::Connector::And}, {"or", search::Connector::Or}, {"not", search::Connector::Not}};

struct SearchArguments {
  std::string indexPath;
  std::vector<std::string> folderNames;
  search::DateOrder dateOrder = search::DateOrder::European;
  int threads = 0;  // 0: the processors this process may use
  search::QueryList query;
};

constexpr const char* kOptions[] = {"--folder", "--american", "--not", "--case", "--whole-words"};

bool IsSearchOption(const std::string& argument) {
  for (const char* option : kOptions) {
    if (argument == option) return true;
  }
  return false;
}

// Empty when `argument` does not look like an option; else why it cannot stand where it does.
std::string OptionError(const std::string& argument) {
  if (argument.empty() || argument[0] != '-') return {};
  return IsSearchOption(argument) ? "option '" + argument + "' out of place" : UnknownOption(argument);
}

// Reads TERM at `at` into the query's next slot. The error text is empty on success.
std::string ParseTerm(const Arguments& arguments, std::size_t& at, search::QueryList& query) {
  search::QueryTerm& term = query.Terms[query.Count];
  term = search::QueryTerm();
  for (; at < arguments.size(); ++at) {
    if (arguments[at] == "--not") term.Contains = 0;
    else if (arguments[at] == "--case") term.CaseSensitive = 1;
    else if (arguments[at] == "--whole-words") term.WholeWords = 1;
    else break;
  }
  if (at < arguments.size()) {
    std::string error = OptionError(arguments[at]);
    if (!error.empty()) return error;
  }
  if (at + 2 > arguments.size()) return "a term needs a FIELD and a PATTERN";
  const std::string& field = arguments[at++];
  for (const FieldName& known : kFields) {
    if (field == known.name) term.Field = known.code;
  }
  if (term.Field == search::FieldCode::None) return "unknown field '" + field + "'";
  const std::string& pattern = arguments[at++];
  // The same bounds as the Query Helper's: never an empty text, at most 148 characters.
  if (pattern.empty() || pattern.size() > static_cast<std::size_t>(search::kPatternMaxLength))
    return "a PATTERN has 1 to 148 characters";
  search::SetPattern(term, pattern);
  ++query.Count;
  return {};
}

std::string Parse(const Arguments& arguments, SearchArguments& parsed) {
  if (arguments.empty() || arguments[0].empty()) return "missing INDEX";
  // INDEX comes first: a known option there only means that INDEX is missing.
  if (arguments[0][0] == '-') return IsSearchOption(arguments[0]) ? "missing INDEX" : UnknownOption(arguments[0]);
  parsed.indexPath = arguments[0];
  std::size_t at = 1;
  for (; at < arguments.size(); ++at) {
    if (arguments[at] == "--american") {
      parsed.dateOrder = search::DateOrder::American;
    } else if (arguments[at] == "--folder") {
      if (++at == arguments.size()) return "--folder needs a NAME";
      parsed.folderNames.push_back(arguments[at]);
    } else if (arguments[at] == "--threads") {
      if (++at == arguments.size()) return "--threads needs a NUMBER";
      const std::string& number = arguments[at];
      char* end = nullptr;
      const long threads = std::strtol(number.c_str(), &end, 10);
      if (number.empty() || *end != '\0' || threads < 1 || threads > 1024) return "--threads needs a NUMBER from 1 to 1024";
      parsed.threads = static_cast<int>(threads);
    } else {
      break;
    }
  }
  if (at == arguments.size()) return "missing TERM";
  std::string error = ParseTerm(arguments, at, parsed.query);
  if (!error.empty()) return error;
  if (at == arguments.size()) return {};
  error = OptionError(arguments[at]);
  if (!error.empty()) return error;
  search::Connector join = search::Connector::End;
  for (const JoinName& known : kJoins) {
    if (arguments[at] == known.name) join = known.join;
  }
  if (join == search::Connector::End) return "unknown JOIN '" + arguments[at] + "'";
  parsed.query.Terms[0].Join = join;
  error = ParseTerm(arguments, ++at, parsed.query);
  if (!error.empty()) return error;
  if (at != arguments.size()) return "unexpected '" + arguments[at] + "'";
  return {};
}

// The rows named by --folder, in the order given; a name picks every row that has it, and a
// row is searched once even when named twice. Empty `names`: every row in index order.
std::vector<cabinet::FolderRow> SelectRows(const std::vector<cabinet::FolderRow>& rows,
                                           const std::vector<std::string>& names, std::string& missing) {
  if (names.empty()) return rows;
  std::vector<cabinet::FolderRow> selected;
  std::vector<bool> taken(rows.size(), false);
  for (const std::string& name : names) {
    bool found = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].displayName != name) continue;
      found = true;
      if (!taken[i]) selected.push_back(rows[i]);
      taken[i] = true;
    }
    if (!found) {
      missing = name;
      return {};
    }
  }
  return selected;
}

// The index path made absolute and without "." or ".." steps, so that its directory has the
// parent that the baskets lie in whatever the current directory; as given when that fails.
std::string AbsoluteIndexPath(const std::string& indexPath) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(indexPath, error);
  return error ? indexPath : absolute.lexically_normal().string();
}

// What the user gave for the folder: its display name and its directory reference.
std::string FolderOfRow(const cabinet::FolderRow& folder) {
  return "the folder '" + folder.displayName + "' (directory reference '" + folder.reference + "')";
}

class PrintingObserver : public search::SearchObserver {
 public:
  // The first failed write stops the run: no folder after it is searched.
  bool writeFailed = false;

  bool EnterDirectory(const std::string& directory) override { return dosfs::IsDirectory(directory); }
  // A script wants every file it can get: the answer is always to go on, with a note.
  bool OpenFailed(const std::string& fileName) override {
    std::fprintf(stderr, "quarrix search: cannot open the file '%s'; passed over\n", fileName.c_str());
    return true;
  }
  bool AddRow(const std::string& row, const search::FoundMessage&) override {
    writeFailed = !WriteOut(row) || !WriteOut("\n");
    return !writeFailed;
  }
};

}  // namespace

int RunSearch(const Arguments& arguments) {
  for (std::size_t i = 0; i < arguments.size() && i < 2; ++i) {
    if (IsHelpOption(arguments[i])) return PrintHelp("quarrix search", std::string(kUsage) + kHelp);
  }
  SearchArguments parsed;
  const std::string error = Parse(arguments, parsed);
  if (!error.empty()) {
    std::fprintf(stderr, "quarrix search: %s\n", error.c_str());
    std::fputs(kUsage, stderr);
    return 2;
  }

  std::vector<cabinet::FolderRow> rows;
  if (cabinet::ReadFolderRows(parsed.indexPath, rows) == cabinet::IndexError::CannotOpen) {
    std::fprintf(stderr, "quarrix search: cannot open the cabinet index '%s'\n", parsed.indexPath.c_str());
    return 2;
  }
  std::string missing;
  search::SearchRequest request;
  request.folderRows = SelectRows(rows, parsed.folderNames, missing);
  if (!missing.empty()) {
    std::fprintf(stderr, "quarrix search: no folder named '%s'\n", missing.c_str());
    return 2;
  }
  request.query = parsed.query;
  request.cabinetDirectory = cabinet::CabinetDirectory(AbsoluteIndexPath(parsed.indexPath));
  request.dateOrder = parsed.dateOrder;

  PrintingObserver observer;
  std::int16_t stopRequested = 0;
  const int threads = parsed.threads > 0 ? parsed.threads : search::UsableProcessors();
  const search::SearchOutcome outcome = search::RunInParallel(request, threads, stopRequested, observer);
  if (observer.writeFailed || !FlushOut()) return OutputFailed("quarrix search");
  if (outcome.end == search::SearchEnd::DirectoryError) {
    const std::string folder = FolderOfRow(outcome.folder);
    if (outcome.directory == cabinet::kNoFolderDirectory)
      std::fprintf(stderr, "quarrix search: %s names no directory of this cabinet\n", folder.c_str());
    else
      std::fprintf(stderr, "quarrix search: cannot find the directory of %s: '%s'\n", folder.c_str(),
                   outcome.directory.c_str());
    return 2;
  }
  return outcome.rowsAdded > 0 ? 0 : 1;
}

}  // namespace cli
