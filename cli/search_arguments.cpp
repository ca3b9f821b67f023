#include "cli/search_arguments.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "cabinet/cabinet.h"
#include "platform/dosfs/dosfs.h"
#include "search/pack.h"
#include "search/pack_location.h"
#include "search/parallel_search.h"

namespace cli {
namespace {

struct FieldName {
  const char* name;
  search::FieldCode code;
};
constexpr FieldName kFields[] = {
    {"text", search::FieldCode::MessageText},
    {"subject", search::FieldCode::Subject},
    {"author-name", search::FieldCode::AuthorName},
    {"author-address", search::FieldCode::AuthorAddress},
    {"recipient-name", search::FieldCode::RecipientName},
    {"recipient-address", search::FieldCode::RecipientAddress},
};

struct JoinName {
  const char* name;
  search::Connector join;
};
constexpr JoinName kJoins[] = {
    {"and", search::Connector::And}, {"or", search::Connector::Or}, {"not", search::Connector::Not}};

bool IsTermOption(const std::string& argument) {
  return argument == "--not" || argument == "--case" || argument == "--whole-words";
}

// Empty when `argument` does not look like an option; else why it cannot stand where it does.
std::string OptionError(const std::string& argument) {
  if (argument.size() < 2 || argument[0] != '-') return {};
  return IsTermOption(argument) ? "option '" + argument + "' out of place" : UnknownOption(argument);
}

// Reads TERM at `at` into the query's next slot. The error text is empty on success.
ArgumentError ParseTerm(const Arguments& arguments, const TextCodec& codec, std::size_t& at, search::QueryList& query) {
  search::QueryTerm& term = query.Terms[query.Count];
  term = search::QueryTerm();
  for (; at < arguments.size(); ++at) {
    if (arguments[at] == "--not")
      term.Contains = 0;
    else if (arguments[at] == "--case")
      term.CaseSensitive = 1;
    else if (arguments[at] == "--whole-words")
      term.WholeWords = 1;
    else
      break;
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
  std::string pattern, error;
  if (!codec.ToCabinet(arguments[at++], pattern, error)) return {error, false};
  // The same bounds as the Query Helper's: never an empty text, at most 148 characters.
  if (pattern.empty() || pattern.size() > static_cast<std::size_t>(search::kPatternMaxLength))
    return "a PATTERN has 1 to 148 characters";
  search::SetPattern(term, pattern);
  ++query.Count;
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

// What the user gave for the folder: its display name and its directory reference.
std::string FolderOfRow(const TextCodec& codec, const cabinet::FolderRow& folder) {
  return "the folder '" + codec.FromCabinet(folder.displayName) + "' (directory reference '" +
         codec.FromCabinet(folder.reference) + "')";
}

// The cabinet's pack, unless --no-cache or QUARRIX_CACHE=off turn it off, no cache directory can
// be named, or the one named lies in or beside the cabinet (one line says so).
std::unique_ptr<search::Pack> OpenPack(const char* command, const SearchArguments& parsed, const std::string& indexPath,
                                       const std::string& cabinetDirectory) {
  if (parsed.noCache || search::CacheTurnedOff()) return nullptr;
  const std::string directory = search::PackDirectory(parsed.cacheDirectory);
  if (directory.empty()) return nullptr;
  if (search::InOrBesideCabinet(directory, cabinetDirectory)) {
    std::fprintf(stderr, "quarrix %s: the cache directory '%s' lies in or beside the cabinet; no pack is used\n",
                 command, directory.c_str());
    return nullptr;
  }
  return std::make_unique<search::Pack>(search::PackPath(directory, indexPath), indexPath);
}

}  // namespace

const char kTermSyntax[] =
    "       TERM := [--not] [--case] [--whole-words] FIELD PATTERN\n"
    "       FIELD := text | subject | author-name | author-address | recipient-name | recipient-address\n"
    "       JOIN := and | or | not\n";

const char kCacheOptionsHelp[] =
    "A repeated run over the same cabinet reads a folder from the cabinet's pack, a file in the\n"
    "user's cache about the size of the folders' message files, while every file of the folder is\n"
    "as it was (name, size, times); other folders are read from disk and their part is written.\n"
    "  --cache-dir DIR      keep the pack in DIR (default: QUARRIX_CACHE_DIR, else\n"
    "                       $XDG_CACHE_HOME/quarrix or ~/.cache/quarrix; on Windows\n"
    "                       %LOCALAPPDATA%\\Quarrix\\Cache)\n"
    "  --no-cache           read every file from disk and touch no pack (so does QUARRIX_CACHE=off)\n";

ArgumentError ParseSearchArguments(const Arguments& arguments, const TextCodec& codec, bool termRequired,
                                   const OwnOption& ownOption, SearchArguments& parsed) {
  bool form = true;  // false once a folder name could not be converted
  // One option at `at`: true when it was one (moving `at` to its last argument).
  const auto option = [&](std::size_t& at, std::string& error) {
    const std::string& argument = arguments[at];
    if (argument == "--american") {
      parsed.dateOrder = search::DateOrder::American;
    } else if (argument == "--folder") {
      std::string name;
      if (++at == arguments.size())
        error = "--folder needs a NAME";
      else if (codec.ToCabinet(arguments[at], name, error))
        parsed.folderNames.push_back(name);
      else
        form = false;
    } else if (argument == "--threads") {
      if (++at == arguments.size()) {
        error = "--threads needs a NUMBER";
      } else {
        const std::string& number = arguments[at];
        char* end = nullptr;
        const long threads = std::strtol(number.c_str(), &end, 10);
        if (number.empty() || *end != '\0' || threads < 1 || threads > 1024)
          error = "--threads needs a NUMBER from 1 to 1024";
        parsed.threads = static_cast<int>(threads);
      }
    } else if (argument == "--cache-dir") {
      if (++at == arguments.size())
        error = "--cache-dir needs a DIRECTORY";
      else
        parsed.cacheDirectory = codec.PathArgument(arguments[at]);
    } else if (argument == "--no-cache") {
      parsed.noCache = true;
    } else if (argument == "--raw") {
      error = "--raw goes right after the command's name";
    } else if (!ownOption || !ownOption(arguments, at, error)) {
      return false;
    }
    return true;
  };
  std::size_t at = arguments.empty() || arguments[0] != "--raw" ? 0 : 1;
  bool haveIndex = false;
  std::string error;
  for (; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    if (option(at, error)) {
      if (!error.empty()) return {error, form};
    } else if (haveIndex && (IsTermOption(argument) || argument.empty() || argument[0] != '-')) {
      break;
    } else if (!argument.empty() && argument[0] == '-') {
      return UnknownOption(argument);
    } else {
      parsed.indexPath = codec.PathArgument(argument);
      haveIndex = true;
    }
  }
  if (!haveIndex) return "missing INDEX";
  if (at == arguments.size()) return termRequired ? "missing TERM" : std::string();
  ArgumentError termError = ParseTerm(arguments, codec, at, parsed.query);
  if (!termError.text.empty()) return termError;
  if (at < arguments.size() && OptionError(arguments[at]).empty()) {
    search::Connector join = search::Connector::End;
    for (const JoinName& known : kJoins) {
      if (arguments[at] == known.name) join = known.join;
    }
    if (join == search::Connector::End) return "unknown JOIN '" + arguments[at] + "'";
    parsed.query.Terms[0].Join = join;
    termError = ParseTerm(arguments, codec, ++at, parsed.query);
    if (!termError.text.empty()) return termError;
  }
  // The options may follow the query too.
  for (; at < arguments.size(); ++at) {
    if (!option(at, error)) {
      error = OptionError(arguments[at]);
      return error.empty() ? "unexpected '" + arguments[at] + "'" : error;
    }
    if (!error.empty()) return {error, form};
  }
  return {};
}

RunResult RunCabinetSearch(const char* command, const TextCodec& codec, const SearchArguments& parsed,
                           search::SearchRequest request, search::SearchObserver& observer,
                           search::SearchOutcome& outcome) {
  std::vector<cabinet::FolderRow> rows;
  if (cabinet::ReadFolderRows(parsed.indexPath, rows) == cabinet::IndexError::CannotOpen) {
    std::fprintf(stderr, "quarrix %s: cannot open the cabinet index '%s'\n", command, parsed.indexPath.c_str());
    return RunResult::Failed;
  }
  std::string missing;
  request.folderRows = SelectRows(rows, parsed.folderNames, missing);
  if (!missing.empty()) {
    std::fprintf(stderr, "quarrix %s: no folder named '%s'\n", command, codec.FromCabinet(missing).c_str());
    return RunResult::Failed;
  }
  request.query = parsed.query;
  // Absolute, so that the index's directory has the parent that the baskets lie in whatever the
  // current directory, and the pack is that of this index wherever the search starts.
  const std::string indexPath = dosfs::AbsolutePath(parsed.indexPath);
  request.cabinetDirectory = cabinet::CabinetDirectory(indexPath);
  request.dateOrder = parsed.dateOrder;
  std::unique_ptr<search::Pack> pack = OpenPack(command, parsed, indexPath, request.cabinetDirectory);
  request.pack = pack.get();
  std::int16_t stopRequested = 0;
  const int threads = parsed.threads > 0 ? parsed.threads : search::UsableProcessors();
  outcome = search::RunInParallel(request, threads, stopRequested, observer);
  std::string packError;
  if (pack && !pack->Finish(packError))
    std::fprintf(stderr, "quarrix %s: the pack was not written: %s\n", command, packError.c_str());
  if (outcome.end == search::SearchEnd::DirectoryError) {
    const std::string folder = FolderOfRow(codec, outcome.folder);
    if (outcome.directory == cabinet::kNoFolderDirectory)
      std::fprintf(stderr, "quarrix %s: %s names no directory of this cabinet\n", command, folder.c_str());
    else
      std::fprintf(stderr, "quarrix %s: cannot find the directory of %s: '%s'\n", command, folder.c_str(),
                   outcome.directory.c_str());
    return RunResult::Failed;
  }
  return RunResult::Ran;
}

}  // namespace cli
