// quarrix cache: the packs of the cabinets searched, in the user's cache directory.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/text_codec.h"
#include "platform/dosfs/dosfs.h"
#include "search/pack.h"
#include "search/pack_location.h"

namespace cli {
namespace {

const char kUsage[] = "usage: quarrix cache status|clear [--cache-dir DIR] [INDEX]\n";
const char kHelp[] =
    "The packs of the cabinets searched: one file per cabinet index in the cache directory, about\n"
    "the size of the cabinet's message files, from which a repeated search reads every folder whose\n"
    "files are as they were.\n"
    "  status           for each pack (or the pack of INDEX): the cabinet index, the pack's file\n"
    "                   and size, its folders fresh and stale, and when it was written\n"
    "  clear            removes every pack (or the pack of INDEX)\n"
    "  --cache-dir DIR  the cache directory (default: QUARRIX_CACHE_DIR, else\n"
    "                   $XDG_CACHE_HOME/quarrix or ~/.cache/quarrix; on Windows\n"
    "                   %LOCALAPPDATA%\\Quarrix\\Cache)\n"
    "Exit status: 0 done, 2 an error.\n";

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Size(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

std::string LocalTime(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  char text[32] = "?";
  if (const std::tm* local = std::localtime(&time)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", local);
  return text;
}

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

int RunCache(const Arguments& arguments, const TextCodec& codec) {
  if (arguments.size() == 1 && IsHelpOption(arguments[0]))
    return PrintHelp("quarrix cache", std::string(kUsage) + kHelp);
  std::string action, given, indexPath;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    if (argument == "--cache-dir" && at + 1 < arguments.size()) {
      given = codec.PathArgument(arguments[++at]);
    } else if (argument.size() > 1 && argument[0] == '-') {
      std::fprintf(stderr, "quarrix cache: %s\n", UnknownOption(argument).c_str());
      std::fputs(kUsage, stderr);
      return 2;
    } else if (action.empty() && (argument == "status" || argument == "clear")) {
      action = argument;
    } else if (!action.empty() && indexPath.empty() && !argument.empty()) {
      indexPath = codec.PathArgument(argument);
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (action.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string directory = search::PackDirectory(given);
  if (directory.empty()) {
    std::fputs("quarrix cache: no cache directory (neither QUARRIX_CACHE_DIR nor HOME is set)\n", stderr);
    return 2;
  }
  // The packs (of INDEX, or all), and for clear the temporary files a run cut short left behind.
  const std::string only = indexPath.empty() ? std::string() : search::PackFileName(dosfs::AbsolutePath(indexPath));
  const std::string prefix =
      directory.back() == '/' || directory.back() == '\\' ? directory : directory + dosfs::kSeparator;
  std::vector<std::string> files;
  dosfs::ForEachFile(directory, [&](const std::string& name) {
    const bool pack = only.empty() ? EndsWith(name, search::kPackSuffix) : name == only;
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
