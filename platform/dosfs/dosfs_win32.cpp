#include "platform/dosfs/dosfs.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <utility>

namespace dosfs {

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
  const OwnedSearch search(FindFirstFileA(pattern.c_str(), &found));
  if (!search) return GetLastError() == ERROR_FILE_NOT_FOUND;
  const DWORD excluded = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    if (!(found.dwFileAttributes & excluded)) visit(found.cFileName);
  } while (FindNextFileA(search.Get(), &found));
  return true;
}

OwnedStream OpenForReading(const std::string& path) { return OwnedStream(std::fopen(path.c_str(), "rb")); }

namespace {

// Reads the open `file` whole into `bytes` and closes it.
bool ReadAndClose(const OwnedHandle file, FileBytes& bytes) {
  for (;;) {
    std::size_t room = 0;
    char* at = bytes.Room(room);
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(room, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file.Get(), at, wanted, &got, nullptr)) break;
    bytes.Added(got);
    if (got < wanted) break;  // a file reads short only at its end
  }
  return true;
}

constexpr DWORD kShareMode = FILE_SHARE_READ | FILE_SHARE_WRITE;

bool ReadFileByPath(const std::string& path, FileBytes& bytes) {
  bytes.Clear();
  OwnedHandle file(
      CreateFileA(path.c_str(), GENERIC_READ, kShareMode, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  return file && ReadAndClose(std::move(file), bytes);
}

}  // namespace

FileReader::FileReader(const std::string& nativeDirectory)
    : prefix_(nativeDirectory.empty() || nativeDirectory.back() == '\\' ? nativeDirectory : nativeDirectory + "\\"),
      folder_(CreateFileA(nativeDirectory.empty() ? "." : nativeDirectory.c_str(), GENERIC_READ, kShareMode, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}

FileReader::~FileReader() = default;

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
  InitializeObjectAttributes(&attributes, &relative, OBJ_CASE_INSENSITIVE, folder_.Get(), nullptr);
  IO_STATUS_BLOCK status;
  HANDLE file = nullptr;
  if (NtCreateFile(&file, GENERIC_READ | SYNCHRONIZE, &attributes, &status, nullptr, 0, kShareMode, FILE_OPEN,
                   FILE_SYNCHRONOUS_IO_NONALERT | FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY, nullptr, 0) < 0)
    return false;
  return ReadAndClose(OwnedHandle(file), bytes);
}

bool ReadWholeFile(const std::string& nativePath, FileBytes& bytes) { return ReadFileByPath(nativePath, bytes); }

}  // namespace dosfs
