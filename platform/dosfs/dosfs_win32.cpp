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

bool ReadWholeFile(const std::string& nativePath, std::vector<char>& bytes, std::size_t& size) {
  size = 0;
  HANDLE file = CreateFileA(nativePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  if (bytes.empty()) bytes.resize(64 * 1024);
  for (;;) {
    if (size == bytes.size()) bytes.resize(bytes.size() * 2);
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - size, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file, bytes.data() + size, wanted, &got, nullptr)) break;
    size += got;
    if (got < wanted) break;  // a file reads short only at its end
  }
  CloseHandle(file);
  return true;
}

}  // namespace dosfs
