// Where an export may write: what --out names, checked before anything is written, so that an
// export never replaces a device, a pipe, a directory or the cabinet's own files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cli {

enum class OutKind {
  File,       // mbox, csv, jsonl: one file, or "-" for the standard output
  Directory,  // eml: a tree of files under one directory
};

struct OutTarget {
  bool standardOutput = false;
  std::filesystem::path directory;  // the directory the file goes into; the tree's root itself
  std::string name;                 // the file's name (OutKind::File)
};

// Checks `out` as --out gave it for an export of `kind`. It may name nothing yet, or an existing
// regular file (replaced only with `force`) or directory (OutKind::Directory); a symbolic link
// only with `force`, when its target is such a file or directory, which is then written in its
// place. Nothing inside `cabinetTrees` (the cabinet's directory and its baskets) is ever a
// target. False with `error` set.
bool ResolveOut(const std::string& out, OutKind kind, bool force, const std::vector<std::string>& cabinetTrees,
                OutTarget& target, std::string& error);

}  // namespace cli
