// The cabinet index (`cabinet.dat`), its folder rows and their directories.
#pragma once

#include <string>
#include <vector>

namespace cabinet {

// Which cabinet a search dialog shows.
enum class CabinetKind { Main, Alias, Reserved, Aux };

// Maps the stored word of "Cabinet": exact comparison; every word but "Main", "Alias" and
// "Reserved" selects Aux.
CabinetKind CabinetKindFromWord(const std::string& word);

// The byte that marks a directory reference as a sibling of the cabinet directory.
inline constexpr char kSiblingMarker = '\xAC';

// A `FolderRow`: display name, tab, directory reference ("%s\t%s").
std::string MakeFolderRow(const std::string& displayName, const std::string& reference);
// The display name: the row up to its first tab (the whole row when it has none).
std::string FolderRowDisplayName(const std::string& row);

enum class IndexError { None, CannotOpen };

// Reads the folder rows of the index file at `indexPath` in index order, then the two basket
// rows. On `CannotOpen`, `rows` is left empty. A read that fails midway keeps the rows so far.
IndexError ReadFolderRows(const std::string& indexPath, std::vector<std::string>& rows);

// The same from the bytes of an index already in memory (never fails).
std::vector<std::string> FolderRowsFromIndexBytes(const std::string& bytes);

// The index path cut after its last path separator, the separator kept; whole when it has none.
std::string CabinetDirectory(const std::string& indexPath);

// The directory that holds the folder's message files, without a closing separator.
// When the reference cannot be a directory of this cabinet (it would leave the
// cabinet directory, or is a basket row of an index in a root directory), the result
// names a directory that cannot exist, so entering it fails.
std::string ResolveFolderDirectory(const std::string& cabinetDirectory, const std::string& folderRow);

// That directory: a path that no directory can have on this platform.
extern const char kNoFolderDirectory[];

}  // namespace cabinet
