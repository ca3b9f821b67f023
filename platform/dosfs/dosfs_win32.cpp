#include "platform/dosfs/dosfs.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>

namespace dosfs {
namespace {

// What "*.*" with normal attributes does not find.
constexpr DWORD kExcludedAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

}  // namespace

std::string NativePath(const std::string& path) { return path; }

bool IsDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ChangeDirectory(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != 0; }

bool ForEachFile(const std::string& directory, const std::function<void(const std::string&)>& visit) {
  std::string pattern = directory;
  if (!pattern.empty() && pattern.back() != '\\') pattern += '\\';
  pattern += "*.*";
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    if (!(found.dwFileAttributes & kExcludedAttributes)) visit(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return true;
}

namespace {

std::int64_t Ticks(LARGE_INTEGER time) { return time.QuadPart; }

}  // namespace

// One directory query on the folder's handle gives what FindFirstFile gives and the change time,
// which FindFirstFile leaves out; the entries come in the same order.
bool ListFiles(const std::string& directory, std::vector<ListedFile>& files) {
  files.clear();
  HANDLE folder =
      CreateFileA(directory.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  alignas(8) static thread_local char buffer[64 * 1024];
  bool ok = true;
  for (FILE_INFO_BY_HANDLE_CLASS query = FileIdBothDirectoryRestartInfo;; query = FileIdBothDirectoryInfo) {
    if (!GetFileInformationByHandleEx(folder, query, buffer, sizeof buffer)) {
      ok = GetLastError() == ERROR_NO_MORE_FILES;
      break;
    }
    for (const char* at = buffer;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      if (!(entry->FileAttributes & kExcludedAttributes)) {
        char name[MAX_PATH * 2];
        const int length =
            WideCharToMultiByte(CP_ACP, 0, entry->FileName, static_cast<int>(entry->FileNameLength / sizeof(wchar_t)),
                                name, sizeof name, nullptr, nullptr);
        if (length > 0)
          files.push_back({std::string(name, static_cast<std::size_t>(length)),
                           {static_cast<std::uint64_t>(entry->EndOfFile.QuadPart), Ticks(entry->LastWriteTime),
                            Ticks(entry->ChangeTime)}});
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  CloseHandle(folder);
  if (!ok) files.clear();
  return ok;
}

std::int64_t StampNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

bool StampOf(const std::string& path, FileStamp& stamp) {
  HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILE_BASIC_INFO basic;
  LARGE_INTEGER size;
  const bool ok = GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) && GetFileSizeEx(file, &size);
  CloseHandle(file);
  if (ok) stamp = {static_cast<std::uint64_t>(size.QuadPart), Ticks(basic.LastWriteTime), Ticks(basic.ChangeTime)};
  return ok;
}

bool MakeDirectories(const std::string& path) {
  if (IsDirectory(path)) return true;
  const std::size_t parent = path.find_last_of("\\/");
  if (parent != std::string::npos && parent > 0 && path[parent - 1] != ':') MakeDirectories(path.substr(0, parent));
  CreateDirectoryA(path.c_str(), nullptr);
  return IsDirectory(path);
}

bool RenameOver(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

MappedFile::~MappedFile() { Close(); }

// The file stays open for deletion and renaming by others, so a newer pack can take its place.
bool MappedFile::Open(const std::string& path) {
  Close();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool mapped = GetFileSizeEx(file, &size) != 0;
  if (mapped && size.QuadPart > 0) {
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const void* data = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    mapped = data != nullptr;
    if (mapped) {
      mapping_ = mapping;
      data_ = static_cast<const char*>(data);
      size_ = static_cast<std::size_t>(size.QuadPart);
    } else if (mapping) {
      CloseHandle(mapping);
    }
  }
  CloseHandle(file);
  return mapped;
}

void MappedFile::Close() {
  if (data_) UnmapViewOfFile(data_);
  if (mapping_) CloseHandle(mapping_);
  data_ = nullptr;
  mapping_ = nullptr;
  size_ = 0;
}

// Unlocking pages that are not locked takes them out of the working set.
void MappedFile::Release(std::size_t offset, std::size_t count) const {
  if (offset > size_ || count > size_ - offset) return;
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const std::size_t page = system.dwPageSize;
  const std::size_t first = (offset + page - 1) / page * page;
  const std::size_t end = (offset + count) / page * page;
  if (end > first) VirtualUnlock(const_cast<char*>(data_) + first, end - first);
}

std::FILE* OpenForReading(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

namespace {

// Reads the open `file` whole into `bytes` and closes it.
bool ReadAndClose(HANDLE file, FileBytes& bytes) {
  for (;;) {
    std::size_t room = 0;
    char* at = bytes.Room(room);
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(room, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file, at, wanted, &got, nullptr)) break;
    bytes.Added(got);
    if (got < wanted) break;  // a file reads short only at its end
  }
  CloseHandle(file);
  return true;
}

constexpr DWORD kShareMode = FILE_SHARE_READ | FILE_SHARE_WRITE;

bool ReadFileByPath(const std::string& path, FileBytes& bytes) {
  bytes.Clear();
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, kShareMode, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  return file != INVALID_HANDLE_VALUE && ReadAndClose(file, bytes);
}

}  // namespace

FileReader::FileReader(const std::string& nativeDirectory)
    : prefix_(nativeDirectory.empty() || nativeDirectory.back() == '\\' ? nativeDirectory : nativeDirectory + "\\") {
  HANDLE folder = CreateFileA(nativeDirectory.empty() ? "." : nativeDirectory.c_str(), GENERIC_READ, kShareMode,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder != INVALID_HANDLE_VALUE) folder_ = folder;
}

FileReader::~FileReader() {
  if (folder_) CloseHandle(folder_);
}

bool FileReader::ReadWholeFile(const std::string& name, FileBytes& bytes) const {
  if (!folder_) return ReadFileByPath(prefix_ + name, bytes);
  bytes.Clear();
  // The name in UTF-16 as the ANSI calls would take it; a directory is refused, as DOS does.
  wchar_t wide[MAX_PATH];
  const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide, MAX_PATH);
  if (length <= 0) return false;
  UNICODE_STRING relative{static_cast<USHORT>(length * sizeof(wchar_t)), static_cast<USHORT>(length * sizeof(wchar_t)),
                          wide};
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &relative, OBJ_CASE_INSENSITIVE, folder_, nullptr);
  IO_STATUS_BLOCK status;
  HANDLE file = nullptr;
  if (NtCreateFile(&file, GENERIC_READ | SYNCHRONIZE, &attributes, &status, nullptr, 0, kShareMode, FILE_OPEN,
                   FILE_SYNCHRONOUS_IO_NONALERT | FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY, nullptr, 0) < 0)
    return false;
  return ReadAndClose(file, bytes);
}

bool FileReader::Stamp(const std::string& name, FileStamp& stamp) const { return StampOf(prefix_ + name, stamp); }

bool ReadWholeFile(const std::string& nativePath, FileBytes& bytes) { return ReadFileByPath(nativePath, bytes); }

}  // namespace dosfs
