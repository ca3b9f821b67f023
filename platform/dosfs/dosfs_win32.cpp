#include "platform/dosfs/dosfs.h"

#include <windows.h>

#include <algorithm>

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
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  const DWORD excluded = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    if (!(found.dwFileAttributes & excluded)) visit(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return true;
}

std::FILE* OpenForReading(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

namespace {

bool ReadFileByPath(const std::string& path, FileBytes& bytes) {
  bytes.Clear();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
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

}  // namespace

// Files are opened by their full path.
FileReader::FileReader(const std::string& nativeDirectory)
    : prefix_(nativeDirectory.empty() || nativeDirectory.back() == '\\' ? nativeDirectory : nativeDirectory + "\\") {}

FileReader::~FileReader() = default;

bool FileReader::ReadWholeFile(const std::string& name, FileBytes& bytes) const {
  return ReadFileByPath(prefix_ + name, bytes);
}

bool ReadWholeFile(const std::string& nativePath, FileBytes& bytes) { return ReadFileByPath(nativePath, bytes); }

}  // namespace dosfs
