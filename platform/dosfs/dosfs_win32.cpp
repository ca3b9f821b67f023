#include "platform/dosfs/dosfs.h"
#include "platform/dosfs/read_by_rule.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace dosfs {

std::string NativePath(const std::string& path) { return path; }

bool IsDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ChangeDirectory(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != 0; }

namespace {

// The errno value that stands for a Win32 error code.
int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EIO;
  }
}

ReadFailure Failure(ReadFailure::Kind kind, DWORD code) {
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {ReadFailure::Kind::Gone, ENOENT};
  return {kind, ErrnoOf(code)};
}

}  // namespace

ReadFailure ForEachFile(const std::string& directory, const std::function<void(const std::string&)>& visit) {
  std::string pattern = directory;
  if (!pattern.empty() && pattern.back() != '\\') pattern += '\\';
  pattern += "*.*";
  WIN32_FIND_DATAA found;
  const OwnedSearch search(FindFirstFileA(pattern.c_str(), &found));
  if (!search) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return {};
    return {ReadFailure::Kind::CannotOpen, ErrnoOf(code)};
  }
  const DWORD excluded = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    if (!(found.dwFileAttributes & excluded)) visit(found.cFileName);
  } while (FindNextFileA(search.Get(), &found));
  const DWORD code = GetLastError();
  if (code != ERROR_NO_MORE_FILES) return {ReadFailure::Kind::CannotOpen, ErrnoOf(code)};
  return {};
}

// Handles are not counted against a small limit on Windows.
int ThreadsForDescriptors(int wanted, int) { return wanted; }

namespace {

// Reads the open `file` by `rule` into `bytes`; the owner closes it. Only a file on disk is
// read: a device (CON, NUL, a pipe) is refused.
ReadFailure ReadOpenFile(const OwnedHandle& file, FileBytes& bytes, const ReadRule& rule) {
  const HANDLE handle = file.Get();
  LARGE_INTEGER size{};
  if (GetFileType(handle) != FILE_TYPE_DISK) return {ReadFailure::Kind::NotRegularFile, 0};
  if (!GetFileSizeEx(handle, &size)) return Failure(ReadFailure::Kind::CannotRead, GetLastError());
  return ReadByRule(static_cast<std::uint64_t>(size.QuadPart), bytes, rule, [handle](char* at, std::size_t count) {
    DWORD got = 0;
    if (!ReadFile(handle, at, static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30)), &got, nullptr))
      return -static_cast<long long>(ErrnoOf(GetLastError()));
    return static_cast<long long>(got);
  });
}

constexpr DWORD kShareMode = FILE_SHARE_READ | FILE_SHARE_WRITE;

ReadFailure ReadFileByPath(const std::string& path, FileBytes& bytes, const ReadRule& rule) {
  bytes.Clear();
  const OwnedHandle file(
      CreateFileA(path.c_str(), GENERIC_READ, kShareMode, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return Failure(ReadFailure::Kind::CannotOpen, GetLastError());
  return ReadOpenFile(file, bytes, rule);
}

}  // namespace

FileReader::FileReader(const std::string& nativeDirectory)
    : prefix_(nativeDirectory.empty() || nativeDirectory.back() == '\\' ? nativeDirectory : nativeDirectory + "\\"),
      folder_(CreateFileA(nativeDirectory.empty() ? "." : nativeDirectory.c_str(), GENERIC_READ, kShareMode, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}

FileReader::~FileReader() = default;

ReadFailure FileReader::ReadWholeFile(const std::string& name, FileBytes& bytes, const ReadRule& rule) const {
  if (!folder_) return ReadFileByPath(prefix_ + name, bytes, rule);
  bytes.Clear();
  // The name in UTF-16 as the ANSI calls would take it; a directory is refused, as DOS does.
  wchar_t wide[MAX_PATH];
  const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide, MAX_PATH);
  if (length <= 0) return {ReadFailure::Kind::CannotOpen, EINVAL};
  UNICODE_STRING relative{static_cast<USHORT>(length * sizeof(wchar_t)), static_cast<USHORT>(length * sizeof(wchar_t)),
                          wide};
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &relative, OBJ_CASE_INSENSITIVE, folder_.Get(), nullptr);
  IO_STATUS_BLOCK status;
  HANDLE file = nullptr;
  const NTSTATUS opened =
      NtCreateFile(&file, GENERIC_READ | SYNCHRONIZE, &attributes, &status, nullptr, 0, kShareMode, FILE_OPEN,
                   FILE_SYNCHRONOUS_IO_NONALERT | FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY, nullptr, 0);
  if (opened < 0) return Failure(ReadFailure::Kind::CannotOpen, RtlNtStatusToDosError(opened));
  return ReadOpenFile(OwnedHandle(file), bytes, rule);
}

ReadFailure ReadWholeFile(const std::string& nativePath, FileBytes& bytes, const ReadRule& rule) {
  return ReadFileByPath(nativePath, bytes, rule);
}

}  // namespace dosfs
