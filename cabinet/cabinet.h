// The cabinet index (`cabinet.dat`), its folder rows and their directories.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dosfs/dosfs.h"

namespace cabinet {

// Which cabinet a search dialog shows.
enum class CabinetKind { Main, Alias, Reserved, Aux };

// Maps the stored word of "Cabinet": exact comparison; every word but "Main", "Alias" and
// "Reserved" selects Aux.
CabinetKind CabinetKindFromWord(const std::string& word);

// The byte that marks a directory reference as a sibling of the cabinet directory.
inline constexpr char kSiblingMarker = '\xAC';

// A `FolderRow`: one folder of a cabinet, from the index reader to the search engine. The folder
// list holds it as its text and gives it back through FolderRowFromText, the one place it is split.
struct FolderRow {
  std::string displayName;
  std::string reference;  // the directory reference of the index, or a basket's sibling name

  // Display name, tab, directory reference ("%s\t%s"): the row as the folder list shows it.
  std::string Text() const;
  bool operator==(const FolderRow& other) const {
    return displayName == other.displayName && reference == other.reference;
  }
};

// The row of a folder list text: the display name up to the first tab (the whole text when it
// has none), the reference after it (empty when there is no tab).
FolderRow FolderRowFromText(const std::string& text);

enum class IndexError { None, CannotOpen };

// No cabinet index is larger: its folder rows fill a list whose rows are numbered by a signed
// 16-bit index (at most 32,767 rows), two of which are the baskets; the index holds a 20-byte
// header and a 30-byte record per folder, 20 + 30 * 32,765 bytes.
inline constexpr std::uint64_t kLargestIndex = 20 + 30 * 32765;

// Reads the folder rows of the index file at `indexPath` in index order, then the two basket
// rows. `CannotOpen` for an index that cannot be read whole: not there, refused, not a regular
// file (a FIFO, a device), larger than kLargestIndex, or a read that failed; `rows` is then
// left empty and `failure` (when given) says why.
IndexError ReadFolderRows(const std::string& indexPath, std::vector<FolderRow>& rows,
                          dosfs::ReadFailure* failure = nullptr);

// The same from the bytes of an index already in memory (never fails).
std::vector<FolderRow> FolderRowsFromIndexBytes(const std::string& bytes);

// The index path cut after its last path separator, the separator kept; whole when it has none.
std::string CabinetDirectory(const std::string& indexPath);

// The directory that holds the folder's message files, without a closing separator.
// The baskets lie in the parent of the cabinet directory; for a cabinet directory that is a
// root (C:\ or /), in that root. When the reference cannot be a directory of this cabinet (it
// would leave the cabinet directory, or is a basket row of a cabinet directory that is neither
// a root nor has a parent in the path), the result names a directory that cannot exist, so
// entering it fails.
std::string ResolveFolderDirectory(const std::string& cabinetDirectory, const FolderRow& folder);

// That directory: a path that no directory can have on this platform.
extern const char kNoFolderDirectory[];

}  // namespace cabinet
