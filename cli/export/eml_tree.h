// The eml export's tree: OUT/<folder>/<file>[-<position>].eml, one file per message (or a
// Maildir++ tree: OUT/.<folder>/cur/<message>:2,S), each
// written under a temporary name and renamed when complete. Every directory and file of the
// tree is made in the directory above it, never through a symbolic link (ExportDirectory).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "cli/export/export_file.h"
#include "cli/export/mail_headers.h"
#include "search/search_engine.h"

namespace cli {

// A file or directory name that every file system takes, from `utf8` (whose bytes that are not
// UTF-8 become U+FFFD): no separators, no characters that Windows forbids, no control
// characters, no trailing dots or blanks, not a device name (CON, COM1, COM¹, LPT³ ...), not
// empty, at most 100 bytes (cut between characters).
std::string SafeName(std::string_view utf8);

// The key under which file systems that ignore case (Windows, macOS, FAT, exFAT) or Unicode
// normalisation (macOS) may take two names for one: folded to lower case, letters with
// diacritics to their base letters, combining marks dropped. Two names with the same key never
// go into one directory.
std::string CollisionKey(std::string_view utf8);

// A name not yet taken in `keys` (by CollisionKey): `stem` + `extension`, else with " (2)",
// " (3)" ... before the extension; its key is added.
std::string UniqueName(const std::string& stem, const std::string& extension, std::unordered_set<std::string>& keys);

// The tree of eml files, or a Maildir++ tree: cur/, new/ and tmp/ at the root and for each
// folder a subfolder ".NAME" (dots in the name made "_") with its own, every message in cur/,
// named after its Message-ID and flagged seen (":2,S"): the File Cabinet holds messages its
// user filed, and nothing in it says which were read, so all are taken as read.
class EmlTree {
 public:
  EmlTree(bool force, bool maildir) : force_(force), maildir_(maildir) {}

  // Makes the root directory when missing and opens it; false with `error` set when it cannot.
  bool Begin(const std::filesystem::path& root, std::string& error);

  // The next messages come from the folder `displayName` (the cabinet's bytes): its directory
  // is made now, so that a folder with no message to export still gets one, as it gets a
  // mailbox with --per-folder. False with `error` set when it cannot be made.
  bool FolderStarted(const std::string& displayName, std::string& error);

  // Writes `message` with the header block of `headers`; false with `error` set when it
  // cannot. A folder whose safe name another folder took first (without regard to case) gets
  // " (2)", " (3)" ...; a name within a folder likewise.
  bool Write(const search::FoundMessage& message, const MailHeaderWriter& headers, std::string& error);

 private:
  const bool force_;
  const bool maildir_;
  ExportDirectory root_;
  std::unique_ptr<ExportDirectory> folder_;    // of the folder in hand
  std::unique_ptr<ExportDirectory> messages_;  // Maildir: the folder's cur/
  std::unordered_set<std::string> folderKeys_;
  std::unordered_set<std::string> fileKeys_;  // of the folder in hand
};

}  // namespace cli
