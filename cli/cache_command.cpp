// quarrix cache: the packs of the cabinets searched, in the user's cache directory.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/text_codec.h"
#include "platform/dosfs/dosfs.h"
#include "search/pack.h"
#include "search/pack_location.h"

namespace cli {
namespace {

// Shown by RunCache, between the parts HelpOf adds. The two actions described here are compared as
// literal words in RunCache, so renaming one means changing both places.
const char kIntro[] =
    "The packs of the cabinets searched: one file per cabinet index in the cache directory, about\n"
    "the size of the cabinet's message files, from which a repeated search reads every folder whose\n"
    "files are as they were.\n"
    "  status   for each pack (or the pack of INDEX): the cabinet index, the pack's file and size,\n"
    "           when it was written, its folders fresh and stale\n"
    "  clear    removes every pack (or the pack of INDEX)\n";
const char kOutro[] = "Exit status: 0 done, 2 an error.\n";

// The size test must come first: the subtraction is unsigned and would wrap for a text shorter
// than `end`, and compare throws for a position beyond the text.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// One decimal, so 1,572,864 bytes give "1.5 MiB" and a few KiB give "0.0 MiB". The largest 64-bit
// size still fits in the 32 characters.
std::string Size(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

std::string LocalTime(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  // The "?" stays when localtime cannot represent the time and returns null.
  char text[32] = "?";
  if (const std::tm* local = std::localtime(&time)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", local);
  return text;
}

// A file that Summarize refuses gets a line of its own and does not change the exit status; only
// failing output does.
int Status(const std::vector<std::string>& packs) {
  for (const std::string& path : packs) {
    search::PackSummary summary;
    std::string text;
    if (search::Pack::Summarize(path, summary)) {
      text = summary.indexPath + "\n  pack " + path + ", " + Size(summary.size) + ", written " +
             LocalTime(summary.written) + "\n  folders: " + std::to_string(summary.freshFolders) + " fresh, " +
             std::to_string(summary.staleFolders) + " stale" +
             (summary.indexChanged ? " (the index has changed: the pack is written again at the next search)" : "") +
             "\n";
    } else {
      text = path + "\n  not a pack of this version: written again at the next search of its cabinet\n";
    }
    if (!WriteOut(text)) return OutputFailed("quarrix cache");
  }
  return FlushOut() ? 0 : OutputFailed("quarrix cache");
}

// Goes on after a failure, so that one file that cannot be removed does not keep the rest; any
// failure makes the status 2. An empty list is a success and prints nothing.
int Clear(const std::vector<std::string>& files) {
  int failures = 0;
  for (const std::string& path : files) {
    if (!dosfs::RemoveFile(path)) {
      std::fprintf(stderr, "quarrix cache: cannot remove '%s'\n", path.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 2;
}

}  // namespace

// Reads the whole command line before it looks at the directory, so a wrong word after `clear`
// removes nothing. Then it gathers the matching files and hands them to Status or Clear.
int RunCache(const Arguments& arguments, const TextCodec& codec) {
  ArgumentReader reader(Command::Cache, arguments);
  std::string action, given, indexPath, error;
  for (Word word; reader.Next(word, error) && word.kind != Word::Kind::End;) {
    if (word.kind == Word::Kind::Option && word.option->id == Option::Help)
      return PrintHelp("quarrix cache", HelpOf(Command::Cache, kIntro, kOutro));
    // A later cache directory option replaces an earlier one.
    if (word.kind == Word::Kind::Option && word.option->id == Option::CacheDir)
      given = codec.PathArgument(word.value);
    else if (word.kind == Word::Kind::Operand && action.empty() &&
             (word.written == "status" || word.written == "clear"))
      action = word.written;
    else if (word.kind == Word::Kind::Operand && !action.empty() && indexPath.empty() && !word.written.empty())
      indexPath = codec.PathArgument(word.written);
    else
      error = "unexpected '" + word.written + "'";
    if (!error.empty()) break;
  }
  if (error.empty() && action.empty()) error = "missing status or clear";
  if (!error.empty()) {
    std::fprintf(stderr, "quarrix cache: %s\n", error.c_str());
    std::fputs(UsageOf(Command::Cache).c_str(), stderr);
    return 2;
  }
  const std::string directory = search::PackDirectory(given);
  if (directory.empty()) {
    std::fputs("quarrix cache: no cache directory (neither QUARRIX_CACHE_DIR nor HOME is set)\n", stderr);
    return 2;
  }
  // The packs (of INDEX, or all), and for clear the temporary files a run cut short left behind.
  const std::string only = indexPath.empty() ? std::string() : search::PackFileName(dosfs::AbsolutePath(indexPath));
  // `directory` is not empty here, as back() requires.
  const std::string prefix =
      directory.back() == '/' || directory.back() == '\\' ? directory : directory + dosfs::kSeparator;
  // Names are collected first and files removed only after the walk, so the directory does not
  // change while it is listed.
  std::vector<std::string> files;
  dosfs::ForEachFile(directory, [&](const std::string& name) {
    const bool pack = only.empty() ? EndsWith(name, search::kPackSuffix) : name == only;
    // With INDEX, a temporary file must begin with that pack's file name; without it, the ending
    // alone decides.
    const bool temporary =
        action == "clear" && EndsWith(name, ".tmp") && (only.empty() || name.compare(0, only.size(), only) == 0);
    if (pack || temporary) files.push_back(prefix + name);
  });
  if (action == "status") {
    if (files.empty()) return PrintHelp("quarrix cache", "no pack in " + directory + "\n");
    return Status(files);
  }
  return Clear(files);
}

}  // namespace cli
