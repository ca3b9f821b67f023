// The eml export's tree: OUT/<folder>/<file>[-<position>].eml, one file per message, each
// written under a temporary name and renamed when complete.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>

#include "cli/export/mail_headers.h"
#include "search/search_engine.h"

namespace cli {

// A file or directory name that every file system takes: no separators, no characters that
// Windows forbids, no control characters, no trailing dots or blanks, not a device name, not
// empty, at most 100 bytes (cut between characters).
std::string SafeName(std::string name);

class EmlTree {
 public:
  EmlTree(std::string root, bool force) : root_(std::move(root)), force_(force) {}

  // Makes the root directory; false with `error` set when it cannot be made.
  bool Begin(std::string& error) const;

  // The next messages come from another folder.
  void FolderStarted();

  // Writes `message` with the header block of `headers`; false with `error` set when it
  // cannot. A folder whose safe name another folder took first gets " (2)", " (3)" ...; a
  // name within a folder likewise.
  bool Write(const search::FoundMessage& message, const MailHeaderWriter& headers, std::string& error);

 private:
  const std::string root_;
  const bool force_;
  std::filesystem::path folderDirectory_;  // empty until the folder's first message
  std::unordered_set<std::string> folderNames_;
  std::unordered_set<std::string> fileNames_;  // of the folder in hand
};

}  // namespace cli
