/*
 * Turns the path given for an export into an absolute place to write, or refuses it with a
 * message. ResolveOut settles "-" first, then follows a symbolic link, checks what exists there,
 * and last compares the result with each cabinet tree. Resolved prepares both sides of that
 * comparison and Inside makes it. `target` is filled only on success.
 */
#include "cli/export/out_path.h"

#include <system_error>
#ifdef _WIN32
#include <cwctype>

#include "platform/dosfs/dosfs.h"
#endif

namespace cli {
namespace {

namespace fs = std::filesystem;

// The path made absolute, its links and dot components resolved as far as it exists.
fs::path Resolved(const fs::path& path) {
  std::error_code code;
  fs::path absolute = fs::absolute(path, code);
  fs::path resolved = fs::weakly_canonical(absolute, code);
  return code ? absolute.lexically_normal() : resolved;
}

// Whether `path` is `tree` or lies below it; on Windows without regard to case.
bool Inside(const fs::path& path, const fs::path& tree) {
  auto same = [](const fs::path& a, const fs::path& b) {
#ifdef _WIN32
    std::wstring left = a.native(), right = b.native();
    for (wchar_t& c : left) c = static_cast<wchar_t>(std::towlower(c));
    for (wchar_t& c : right) c = static_cast<wchar_t>(std::towlower(c));
    return left == right;
#else
    return a == b;
#endif
  };
  // Compared by whole components, not characters: /data/cab2 is not inside /data/cab, while
  // /data/cab/x is.
  auto at = path.begin();
  for (const fs::path& component : tree) {
    // A trailing slash gives an empty last component, which would match nothing below the tree.
    if (component.empty()) continue;
    if (at == path.end() || !same(*at, component)) return false;
    ++at;
  }
  return true;
}

}  // namespace

bool ResolveOut(const std::string& out, OutKind kind, bool force, const std::vector<std::string>& cabinetTrees,
                OutTarget& target, std::string& error) {
  if (out == "-") {
    if (kind == OutKind::File) {
      target.standardOutput = true;
      return true;
    }
    error = "'-' (the standard output) takes one file: mbox, csv or jsonl";
    return false;
  }
  fs::path path(out);
  std::error_code code;
#ifdef _WIN32
  const bool isLink = dosfs::IsLink(path.native());
#else
  // symlink_status looks at the link itself; status would report its target.
  const bool isLink = fs::is_symlink(fs::symlink_status(path, code));
#endif
  if (isLink) {
    if (!force) {
      error = "'" + out + "' is a symbolic link; --force writes to its target when that is a regular file" +
              " (or directory, for eml) outside the cabinet";
      return false;
    }
    // From here on the target stands for the link, so the checks below and the result concern the
    // file really written. canonical fails when the target does not exist.
    path = fs::canonical(path, code);
    if (code) {
      error = "'" + out + "' is a symbolic link to nothing";
      return false;
    }
  }
  const fs::file_status status = fs::status(path, code);
  const bool exists = fs::exists(status);
  // Tested before `force`, which therefore never lets a directory or device through.
  if (kind == OutKind::File && exists && !fs::is_regular_file(status)) {
    error = "'" + out + "' is not a regular file (a directory, a device or a pipe); an export replaces only a file";
    return false;
  }
  if (kind == OutKind::File && exists && !force) {
    error = "'" + out + "' exists (--force replaces it)";
    return false;
  }
  if (kind == OutKind::Directory && exists && !fs::is_directory(status)) {
    error = "'" + out + "' is not a directory";
    return false;
  }
  // Resolving also exposes a linked parent directory that leads into the cabinet, even when the
  // file itself is yet to be made.
  const fs::path resolved = Resolved(path);
  for (const std::string& tree : cabinetTrees) {
    if (Inside(resolved, Resolved(tree))) {
      error = "'" + out + "' lies inside the cabinet's directory '" + tree + "'; an export never writes there";
      return false;
    }
  }
  if (kind == OutKind::Directory) {
    target.directory = resolved;
  } else {
    target.directory = resolved.parent_path();
    target.name = resolved.filename().string();
  }
  return true;
}

}  // namespace cli
