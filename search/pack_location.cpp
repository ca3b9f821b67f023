/*
 * Picks the cache directory, derives a pack's file name from its index path, and tests whether a
 * directory falls in or next to a cabinet. Nothing is kept between calls: the environment is read
 * afresh each time. The placement test resolves both paths first, then compares them step by step.
 */
#include "search/pack_location.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "search/pack.h"

namespace search {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and an empty one look the same to the callers, so both fall through to the
  // next choice.
  return value ? value : "";
}

// The path with every link and "." or ".." step resolved as far as it exists, without a closing
// separator.
std::filesystem::path Resolved(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  return error ? std::filesystem::path(path).lexically_normal() : resolved;
}

// `path` is `base` or lies below it.
bool Within(const std::filesystem::path& path, const std::filesystem::path& base) {
  auto at = path.begin();
  for (auto step = base.begin(); step != base.end(); ++step, ++at) {
    // Whole steps are compared, not characters: /data/cab2 is not within /data/cab, though the
    // text begins alike.
    if (at == path.end() || *at != *step) return false;
  }
  return true;
}

}  // namespace

bool CacheTurnedOff() { return Environment("QUARRIX_CACHE") == "off"; }

std::string PackDirectory(const std::string& given) {
  if (!given.empty()) return given;
  const std::string chosen = Environment("QUARRIX_CACHE_DIR");
  if (!chosen.empty()) return chosen;
#ifdef _WIN32
  const std::string local = Environment("LOCALAPPDATA");
  return local.empty() ? std::string() : local + "\\Quarrix\\Cache";
#else
  const std::string xdg = Environment("XDG_CACHE_HOME");
  // A relative value is passed over in favour of HOME, as it would depend on the working
  // directory.
  if (!xdg.empty() && xdg[0] == '/') return xdg + "/quarrix";
  const std::string home = Environment("HOME");
  return home.empty() ? std::string() : home + "/.cache/quarrix";
#endif
}

std::string PackFileName(const std::string& indexPath) {
  PackNameChecksum checksum;
  checksum.Add(indexPath.data(), indexPath.size());
  // Sixteen zero-padded hex digits for the 64-bit value, and the closing null.
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(checksum.Value()));
  return name + std::string(kPackSuffix);
}

std::string PackPath(const std::string& directory, const std::string& indexPath) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += dosfs::kSeparator;
  return path + PackFileName(indexPath);
}

bool InOrBesideCabinet(const std::string& directory, const std::string& cabinetDirectory) {
  const std::filesystem::path place = Resolved(directory);
  const std::filesystem::path cabinet = Resolved(cabinetDirectory);
  const std::filesystem::path parent = cabinet.parent_path();
  // The parent must match exactly: with the cabinet /data/cab, /data is refused but /data/cache is
  // not.
  if (Within(place, cabinet) || place == parent) return true;
  for (const char* basket : {"basket.in", "basket.out"}) {
    if (Within(place, parent / basket)) return true;
  }
  return false;
}

}  // namespace search
