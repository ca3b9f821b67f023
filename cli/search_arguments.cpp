#include "cli/search_arguments.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "cabinet/cabinet.h"
#include "cli/date_order.h"
#include "platform/dosfs/dosfs.h"
#include "search/pack.h"
#include "search/pack_location.h"
#include "search/parallel_search.h"

namespace cli {
namespace {

// Reads PATTERN after a TERM's FIELD into the query's next slot, whose flags are in `term`.
ArgumentError AddTerm(const std::string& field, ArgumentReader& reader, const TextCodec& codec, search::QueryTerm term,
                      search::QueryList& query) {
  for (const FieldWord& known : kFieldWords) {
    if (field == known.name) term.Field = static_cast<search::FieldCode>(known.code);
  }
  if (term.Field == search::FieldCode::None) return "unknown field '" + field + "'";
  std::string given, pattern, error;
  if (!reader.NextOperand(given)) return "a term needs a FIELD and a PATTERN";
  if (!codec.ToCabinet(given, pattern, error)) return {error, false};
  // The same bounds as the Query Helper's: never an empty text, at most 148 characters.
  if (pattern.empty() || pattern.size() > static_cast<std::size_t>(search::kPatternMaxLength))
    return "a PATTERN has 1 to 148 characters";
  search::SetPattern(term, pattern);
  query.Terms[query.Count++] = term;
  return {};
}

// A date "YYYY-MM-DD" as a search::DateNumber; 0 when it is no day of the calendar.
long IsoDateNumber(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return 0;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return 0;
  }
  const int year = std::stoi(text.substr(0, 4));
  const int month = std::stoi(text.substr(5, 2));
  const int day = std::stoi(text.substr(8, 2));
  return search::IsCalendarDay(year, month, day) ? year * 10000L + month * 100 + day : 0;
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

const char kPackHelp[] =
    "A repeated run over the same cabinet reads a folder from the cabinet's pack, a file in the\n"
    "cache directory about the size of the folders' message files, while every file of the folder\n"
    "is as it was (name, size, times); other folders are read from disk and their part written\n"
    "again. A pack that cannot be written is one line of warning. See 'quarrix cache'.\n";

ArgumentError ParseSearchArguments(Command command, const Arguments& arguments, const TextCodec& codec,
                                   bool termRequired, const OwnOption& ownOption, SearchArguments& parsed) {
  ArgumentReader reader(command, arguments);
  bool haveIndex = false;
  bool termOpen = false;  // a TERM's options are read, its FIELD is not yet
  bool joinRead = false;  // a JOIN is read, the second TERM is not yet
  search::QueryTerm term;
  std::string error;
  for (Word word; reader.Next(word, error) && word.kind != Word::Kind::End;) {
    if (word.kind == Word::Kind::Operand) {
      if (!haveIndex && !termOpen) {
        parsed.indexPath = codec.PathArgument(word.written);
        haveIndex = true;
      } else if (termOpen || parsed.query.Count == 0 || joinRead) {
        ArgumentError termError = AddTerm(word.written, reader, codec, term, parsed.query);
        if (!termError.text.empty()) return termError;
        term = search::QueryTerm();
        termOpen = joinRead = false;
      } else if (parsed.query.Count == 1) {
        search::Connector join = search::Connector::End;
        for (const JoinWord& known : kJoinWords) {
          if (word.written == known.name) join = static_cast<search::Connector>(known.code);
        }
        if (join == search::Connector::End)
          return "unknown JOIN '" + word.written + "' (a PATTERN of several words goes in quotes: text \"" +
                 codec.FromCabinet(
                     std::string_view(parsed.query.Terms[0].Pattern, search::PatternLength(parsed.query.Terms[0]))) +
                 " " + word.written + "\")";
        parsed.query.Terms[0].Join = join;
        joinRead = true;
      } else {
        return "unexpected '" + word.written + "'";
      }
      continue;
    }
    const OptionEntry& option = *word.option;
    const bool termMayBegin = haveIndex && (parsed.query.Count == 0 || joinRead);
    if (option.ofTerm) {
      if (!termMayBegin) return "option '" + word.written + "' out of place";
      termOpen = true;
      if (option.id == Option::Not) term.Contains = 0;
      if (option.id == Option::Case) term.CaseSensitive = 1;
      if (option.id == Option::WholeWords) term.WholeWords = 1;
      continue;
    }
    if (termOpen || joinRead) return "option '" + word.written + "' out of place: a TERM goes on with its FIELD";
    switch (option.id) {
      case Option::Help: parsed.help = true; return {};
      case Option::Raw: break;  // read by the caller, before the arguments
      case Option::American: parsed.dateOrder = search::DateOrder::American; break;
      case Option::Folder: {
        std::string name;
        if (word.value.empty())
          return word.written + " '' names no folder: a NAME is a folder's display name, not empty";
        if (!codec.ToCabinet(word.value, name, error)) return {error, false};
        parsed.folderNames.push_back(name);
        break;
      }
      case Option::Sort:
        parsed.order = word.value == "none"   ? SearchArguments::Order::Listing
                       : word.value == "date" ? SearchArguments::Order::Date
                                              : SearchArguments::Order::Path;
        break;
      case Option::After:
      case Option::Before: {
        long& bound = option.id == Option::After ? parsed.earliestDate : parsed.latestDate;
        bound = IsoDateNumber(word.value);
        if (bound == 0) return word.written + " needs a DATE as YYYY-MM-DD, not '" + word.value + "'";
        break;
      }
      case Option::Threads: {
        char* end = nullptr;
        const long threads = std::strtol(word.value.c_str(), &end, 10);
        if (word.value.empty() || *end != '\0' || threads < 1 || threads > 1024)
          return word.written + " needs a NUMBER from 1 to 1024";
        parsed.threads = static_cast<int>(threads);
        break;
      }
      case Option::CacheDir: parsed.cacheDirectory = codec.PathArgument(word.value); break;
      case Option::NoCache: parsed.noCache = true; break;
      default:
        if (!ownOption(word, error)) return UnknownOption(word.written);
        if (!error.empty()) return error;
    }
  }
  if (!error.empty()) return error;
  if (!haveIndex) return "missing INDEX";
  if (termOpen || joinRead) return "a term needs a FIELD and a PATTERN";
  if (termRequired && parsed.query.Count == 0) return "missing TERM";
  return {};
}

std::string IndexFailureText(const dosfs::ReadFailure& failure) {
  if (failure.kind == dosfs::ReadFailure::Kind::TooLarge)
    return std::to_string(failure.size) + " bytes, larger than any cabinet index can be (" +
           std::to_string(cabinet::kLargestIndex) + " bytes: 32,765 folders)";
  return failure.Reason();
}

RunResult RunCabinetSearch(const char* command, const TextCodec& codec, const SearchArguments& parsed,
                           search::SearchRequest request, CommandObserver& observer, search::SearchOutcome& outcome) {
  std::vector<cabinet::FolderRow> rows;
  dosfs::ReadFailure indexFailure;
  if (cabinet::ReadFolderRows(parsed.indexPath, rows, &indexFailure) == cabinet::IndexError::CannotOpen) {
    Say("quarrix %s: cannot read the cabinet index '%s': %s\n", command, parsed.indexPath.c_str(),
        IndexFailureText(indexFailure).c_str());
    return RunResult::Failed;
  }
  std::string missing;
  request.folderRows = SelectRows(rows, parsed.folderNames, missing);
  if (!missing.empty()) {
    Say("quarrix %s: no folder named '%s'\n", command, codec.FromCabinet(missing).c_str());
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
  request.diskPaths = true;
  request.filesByName = parsed.order != SearchArguments::Order::Listing;
  request.earliestDate = parsed.earliestDate;
  request.latestDate = parsed.latestDate;
  std::int16_t stopRequested = 0;
  observer.Watch(stopRequested);
  const int threads = parsed.threads > 0 ? parsed.threads : search::UsableProcessors();
  // By date: held until the run ends (with the rows found before a folder that fails, as
  // they would have been printed), then handed on. An observer that formats nothing (eml
  // files, written one by one) takes them in path order.
  if (parsed.order == SearchArguments::Order::Date && observer.Formatter()) {
    DateOrderedObserver ordered(observer, observer.OutputPerFolder());
    outcome = search::RunInParallel(request, threads, stopRequested, ordered);
    ordered.Deliver();
  } else {
    outcome = search::RunInParallel(request, threads, stopRequested, observer);
  }
  if (outcome.end == search::SearchEnd::OutOfMemory) {
    Say("quarrix %s: out of memory; the run ended early\n", command);
    return RunResult::Failed;
  }
  std::string packError;
  if (pack && !pack->Finish(packError)) Say("quarrix %s: the pack was not written: %s\n", command, packError.c_str());
  if (outcome.end == search::SearchEnd::DirectoryError) {
    const std::string folder = FolderOfRow(codec, outcome.folder);
    if (outcome.directory == cabinet::kNoFolderDirectory)
      Say("quarrix %s: %s names no directory of this cabinet\n", command, folder.c_str());
    else
      Say("quarrix %s: cannot find the directory of %s: '%s'\n", command, folder.c_str(), outcome.directory.c_str());
    return RunResult::Failed;
  }
  return RunResult::Ran;
}

}  // namespace cli
