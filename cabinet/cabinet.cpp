#include "cabinet/cabinet.h"

#include <algorithm>
#include <cstring>

#include "platform/dosfs/dosfs.h"
#include "text/text.h"

namespace cabinet {

// Windows refuses '|' in any file name; on POSIX nothing can lie below a device file.
#ifdef _WIN32
const char kNoFolderDirectory[] = "|no folder directory|";
#else
const char kNoFolderDirectory[] = "/dev/null/no folder directory";
#endif

namespace {

constexpr size_t kHeaderSize = 20;
constexpr size_t kRecordSize = 30;
constexpr size_t kReferenceSize = 11;
constexpr size_t kDisplayNameSize = 19;
constexpr size_t kBaseNameSize = 8;

// One record of `length` bytes (1 to 30; shorter only at the end of the file). A short record
// carries only the part of the display name that is present.
void AddRecordRow(const char* record, size_t length, std::vector<FolderRow>& rows) {
  if (record[0] == '\0') return;  // empty slot
  const std::string reference(text::UpToZero({record, std::min(length, kReferenceSize)}));
  const std::string displayName(
      length > kReferenceSize
          ? text::UpToZero({record + kReferenceSize, std::min(length - kReferenceSize, kDisplayNameSize)})
          : std::string_view());
  rows.push_back({displayName, reference});
}

void AddBasketRows(std::vector<FolderRow>& rows) {
  rows.push_back({"Basket - IN", std::string(1, kSiblingMarker) + "basket.in"});
  rows.push_back({"Basket - OUT", std::string(1, kSiblingMarker) + "basket.out"});
}

// A directory name taken from the index must name a directory directly inside the directory it
// is joined to: no separator of either kind, no drive colon, no ".." (nor a name of dots alone,
// which DOS and our POSIX emulation read as "." or ".."), and not empty.
bool StaysInside(const std::string& name) {
  if (name.empty() || name.find_first_not_of('.') == std::string::npos) return false;
  return name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos;
}

}  // namespace

CabinetKind CabinetKindFromWord(const std::string& word) {
  if (word == "Main") return CabinetKind::Main;
  if (word == "Alias") return CabinetKind::Alias;
  if (word == "Reserved") return CabinetKind::Reserved;
  return CabinetKind::Aux;
}

std::string FolderRow::Text() const { return displayName + '\t' + reference; }

FolderRow FolderRowFromText(const std::string& text) {
  const size_t tab = text.find('\t');
  if (tab == std::string::npos) return {text, std::string()};
  return {text.substr(0, tab), text.substr(tab + 1)};
}

IndexError ReadFolderRows(const std::string& indexPath, std::vector<FolderRow>& rows, dosfs::ReadFailure* failure) {
  rows.clear();
  dosfs::FileBytes bytes;
  const dosfs::ReadFailure read = dosfs::ReadWholeFile(dosfs::NativePath(indexPath), bytes, {{}, kLargestIndex});
  if (failure) *failure = read;
  if (read.Failed()) return IndexError::CannotOpen;
  rows = FolderRowsFromIndexBytes(std::string(bytes.Data(), bytes.Size()));
  return IndexError::None;
}

std::vector<FolderRow> FolderRowsFromIndexBytes(const std::string& bytes) {
  std::vector<FolderRow> rows;
  for (size_t at = kHeaderSize; at < bytes.size(); at += kRecordSize) {
    AddRecordRow(bytes.data() + at, std::min(kRecordSize, bytes.size() - at), rows);
  }
  AddBasketRows(rows);
  return rows;
}

std::string CabinetDirectory(const std::string& indexPath) {
  const size_t separator = indexPath.rfind(dosfs::kSeparator);
  return separator == std::string::npos ? indexPath : indexPath.substr(0, separator + 1);
}

std::string ResolveFolderDirectory(const std::string& cabinetDirectory, const FolderRow& folder) {
  const std::string& reference = folder.reference;

  if (!reference.empty() && reference[0] == kSiblingMarker) {
    const std::string sibling = reference.substr(1);
    std::string directory = cabinetDirectory;
    if (!directory.empty() && directory.back() == dosfs::kSeparator) directory.pop_back();
    const size_t parentEnd = directory.rfind(dosfs::kSeparator);
    if (!StaysInside(sibling)) return kNoFolderDirectory;
    if (parentEnd != std::string::npos) return directory.substr(0, parentEnd + 1) + sibling;
    // A cabinet directory at the root of a drive (C:\) or of the file system has no parent:
    // its baskets are taken to lie beside the index, in that root itself.
    const bool root =
        directory != cabinetDirectory && (directory.empty() || (directory.size() == 2 && directory[1] == ':'));
    return root ? cabinetDirectory + sibling : kNoFolderDirectory;
  }

  // The reference comes from the index file on disk: a name that would reach outside the
  // cabinet directory gets no directory at all, so a search of it reports the folder missing.
  std::string name = reference.substr(0, kBaseNameSize) + '.';
  if (reference.size() > kBaseNameSize) name += reference.substr(kBaseNameSize);
  if (!StaysInside(name)) return kNoFolderDirectory;
  return cabinetDirectory + name;
}

}  // namespace cabinet
