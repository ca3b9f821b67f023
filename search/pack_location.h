// Where the packs (search/pack.h) live: the user's cache directory, never the cabinet's.
//
//   --cache-dir DIR (the caller's `given`), else QUARRIX_CACHE_DIR, else
//   Linux:   $XDG_CACHE_HOME/quarrix (an absolute XDG_CACHE_HOME), else ~/.cache/quarrix
//   Windows: %LOCALAPPDATA%\Quarrix\Cache
// One pack per cabinet index path, named after a checksum of that path. QUARRIX_CACHE=off turns
// the packs off: a search then scans alone and touches no cache.
#pragma once

#include <string>

namespace search {

// QUARRIX_CACHE holds "off".
bool CacheTurnedOff();

// The directory of the packs; empty when none can be named (no HOME, no LOCALAPPDATA).
std::string PackDirectory(const std::string& given);

// The name of the pack of the cabinet index at `indexPath` (an absolute path), and its path in
// `directory`.
std::string PackFileName(const std::string& indexPath);
std::string PackPath(const std::string& directory, const std::string& indexPath);

// The pack's file names end so; a temporary file being written ends ".tmp".
inline constexpr char kPackSuffix[] = ".pack";

// Whether a pack in `directory` would lie in the cabinet (the cabinet directory, one of its
// folders or baskets, or below them) or beside it (in the directory that holds the cabinet
// directory and its baskets). The program writes nothing there.
bool InOrBesideCabinet(const std::string& directory, const std::string& cabinetDirectory);

}  // namespace search
