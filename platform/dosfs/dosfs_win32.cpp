/*
 * Win32 side of the file layer: it lists and stamps folders, reads whole files, maps them, and
 * writes output at given offsets. A folder is listed with its stamps through one handle query,
 * falling back to a name search that stamps each file by path. Whole-file reads, whether by path
 * or relative to a folder handle, meet in one routine that hands ReadByRule a read callback.
 * System error codes become errno values on the way out, so callers see the same ReadFailure
 * whichever call failed.
 */
#include "platform/dosfs/dosfs.h"
#include "platform/dosfs/read_by_rule.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace dosfs {
namespace {

// What "*.*" with normal attributes does not find.
constexpr DWORD kExcludedAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

}  // namespace

// Win32 matches names without regard to case by itself, so the path needs no lookup.
std::string NativePath(const std::string& path) { return path; }

bool IsDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set and would pass the directory test, so it is ruled out
  // first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// GetFileAttributesW does not follow links, so the attributes are those of the link itself.
// Junctions count as well as symbolic links.
bool IsLink(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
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

// A missing file or folder overrides the caller's `kind`: ERROR_PATH_NOT_FOUND passed with
// CannotOpen gives Gone with ENOENT, while ERROR_SHARING_VIOLATION keeps CannotOpen and gives
// EACCES.
ReadFailure Failure(ReadFailure::Kind kind, DWORD code) {
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {ReadFailure::Kind::Gone, ENOENT};
  return {kind, ErrnoOf(code)};
}

}  // namespace

// Visits run while the search is still open, and names found before an error have already been
// visited when the failure is returned.
ReadFailure ForEachFile(const std::string& directory, const std::function<void(const std::string&)>& visit) {
  std::string pattern = directory;
  if (!pattern.empty() && pattern.back() != '\\') pattern += '\\';
  pattern += "*.*";
  WIN32_FIND_DATAA found;
  const OwnedSearch search(FindFirstFileA(pattern.c_str(), &found));
  if (!search) {
    const DWORD code = GetLastError();
    // The folder exists but holds no match, as an empty drive root does; that is an empty list,
    // not a failure.
    if (code == ERROR_FILE_NOT_FOUND) return {};
    return {ReadFailure::Kind::CannotOpen, ErrnoOf(code)};
  }
  do {
    if (!(found.dwFileAttributes & kExcludedAttributes)) visit(found.cFileName);
  } while (FindNextFileA(search.Get(), &found));
  // FindNextFileA returns zero both at the end and on an error; only the last error, read before
  // any other call can change it, tells them apart.
  const DWORD code = GetLastError();
  if (code != ERROR_NO_MORE_FILES) return {ReadFailure::Kind::CannotOpen, ErrnoOf(code)};
  return {};
}

// Handles are not counted against a small limit on Windows.
int ThreadsForDescriptors(int wanted, int) { return wanted; }

namespace {

std::int64_t Ticks(LARGE_INTEGER time) { return time.QuadPart; }

// A file that cannot be stamped stays in the list with a default stamp, so the names match what
// ForEachFile finds.
ReadFailure ListOneByOne(const std::string& directory, std::vector<ListedFile>& files) {
  files.clear();
  const std::string prefix = directory.empty() || directory.back() == '\\' ? directory : directory + "\\";
  return ForEachFile(directory, [&](const std::string& name) {
    FileStamp stamp;
    if (!StampOf(prefix + name, stamp)) stamp = FileStamp();
    files.push_back({name, stamp});
  });
}

}  // namespace

// One directory query on the folder's handle gives what FindFirstFile gives and the change time,
// which FindFirstFile leaves out; the entries come in the same order. Where the query fails, the
// names come from ForEachFile (and its failure with them), each stamped on its own.
ReadFailure ListFiles(const std::string& directory, std::vector<ListedFile>& files) {
  files.clear();
  // CreateFileA opens a directory only with FILE_FLAG_BACKUP_SEMANTICS. An empty name fails here,
  // and the fallback then searches the current directory.
  HANDLE folder =
      CreateFileA(directory.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return ListOneByOne(directory, files);
  // Kept off the stack because of its size, and one per thread so that parallel listings do not
  // overwrite each other. The entries hold 64-bit fields, hence the alignment.
  alignas(8) static thread_local char buffer[64 * 1024];
  bool ok = true;
  // Only the first query restarts the listing; repeating the restart would return the first batch
  // forever.
  for (FILE_INFO_BY_HANDLE_CLASS query = FileIdBothDirectoryRestartInfo;; query = FileIdBothDirectoryInfo) {
    if (!GetFileInformationByHandleEx(folder, query, buffer, sizeof buffer)) {
      ok = GetLastError() == ERROR_NO_MORE_FILES;
      break;
    }
    for (const char* at = buffer;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      if (!(entry->FileAttributes & kExcludedAttributes)) {
        char name[MAX_PATH * 2];
        // FileNameLength counts bytes and the name has no terminator: 24 bytes are 12 characters.
        // The resulting length has no terminator in it either.
        const int length =
            WideCharToMultiByte(CP_ACP, 0, entry->FileName, static_cast<int>(entry->FileNameLength / sizeof(wchar_t)),
                                name, sizeof name, nullptr, nullptr);
        if (length > 0)
          files.push_back({std::string(name, static_cast<std::size_t>(length)),
                           {static_cast<std::uint64_t>(entry->EndOfFile.QuadPart), Ticks(entry->LastWriteTime),
                            Ticks(entry->ChangeTime)}});
      }
      // Offsets are relative to the current entry, and 0 marks the last one in this buffer, not in
      // the folder.
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  CloseHandle(folder);
  // ListOneByOne clears `files` first, so entries gathered before the failed query do not appear
  // twice.
  if (!ok) return ListOneByOne(directory, files);
  return {};
}

// Counts 100-nanosecond steps in UTC, the same scale as the file times in a FileStamp, so the two
// can be compared directly.
std::int64_t StampNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

bool StampOf(const std::string& path, FileStamp& stamp) {
  // Asking for attributes alone does not conflict with another program's sharing mode, and the
  // backup flag lets directories be stamped too.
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
  // Stops the recursion at a root: for "C:\a\b" it makes "C:\a" first, whose own parent would end
  // right after the colon. The parents' results are ignored, since the final check decides.
  if (parent != std::string::npos && parent > 0 && path[parent - 1] != ':') MakeDirectories(path.substr(0, parent));
  CreateDirectoryA(path.c_str(), nullptr);
  // Checking the outcome instead of CreateDirectoryA's result also accepts a directory that
  // someone else made in the meantime.
  return IsDirectory(path);
}

bool RenameOver(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

bool OutputFile::Create(const std::string& path) {
  // Others may read, rename or delete the file while it is written, but a second writer is
  // refused. An existing file is emptied.
  file_ = OwnedHandle(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  return static_cast<bool>(file_);
}

// The offset in an OVERLAPPED makes a write on a handle opened for plain (synchronous) writes
// go to that place, whatever the handle's file pointer.
bool OutputFile::WriteAt(std::uint64_t offset, std::string_view bytes) const {
  while (!bytes.empty()) {
    OVERLAPPED place{};
    // The offset is split into 32-bit halves: 4294967301 becomes Offset 5 and OffsetHigh 1.
    place.Offset = static_cast<DWORD>(offset);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD wrote = 0;
    // WriteFile takes a 32-bit count, so each call is capped at 1 GiB and the loop carries on with
    // the rest. A write of zero bytes counts as failure, or the loop would never end.
    if (!WriteFile(file_.Get(), bytes.data(), static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30)), &wrote,
                   &place) ||
        wrote == 0)
      return false;
    bytes.remove_prefix(wrote);
    offset += wrote;
  }
  return true;
}

bool OutputFile::Close() { return file_.Close(); }

MappedFile::~MappedFile() { Close(); }

// The file stays open for deletion and renaming by others, so a newer pack can take its place.
bool MappedFile::Open(const std::string& path) {
  // Drops any earlier mapping, so a failed open leaves the object empty.
  Close();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool mapped = GetFileSizeEx(file, &size) != 0;
  // Windows cannot map an empty file; it opens successfully with no data and size 0.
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
  // The mapping keeps the file's contents reachable, so the file handle is not needed any longer.
  CloseHandle(file);
  return mapped;
}

void MappedFile::Close() {
  if (data_) UnmapViewOfFile(data_);
  if (mapping_) CloseHandle(mapping_);
  // Clearing the members makes a second Close harmless, such as the destructor's after an explicit
  // one.
  data_ = nullptr;
  mapping_ = nullptr;
  size_ = 0;
}

// Unlocking pages that are not locked takes them out of the working set.
void MappedFile::Release(std::size_t offset, std::size_t count) const {
  // Written as a subtraction because `offset + count` could overflow.
  if (offset > size_ || count > size_ - offset) return;
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const std::size_t page = system.dwPageSize;
  // The start rounds up and the end down, so only pages wholly inside the range are released. With
  // 4096-byte pages, offset 5000 and count 10000 give 8192 to 12288, one page; a range inside a
  // single page gives none.
  const std::size_t first = (offset + page - 1) / page * page;
  const std::size_t end = (offset + count) / page * page;
  if (end > first) VirtualUnlock(const_cast<char*>(data_) + first, end - first);
}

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
    // The callback returns the byte count, or a negated errno value on failure, so one signed
    // result carries both.
    if (!ReadFile(handle, at, static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30)), &got, nullptr))
      return -static_cast<long long>(ErrnoOf(GetLastError()));
    return static_cast<long long>(got);
  });
}

// Without FILE_SHARE_DELETE, a file cannot be deleted or renamed while it is being read.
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
  // Without a folder handle, the file is still tried by its full path.
  if (!folder_) return ReadFileByPath(prefix_ + name, bytes, rule);
  bytes.Clear();
  // The name in UTF-16 as the ANSI calls would take it; a directory is refused, as DOS does.
  wchar_t wide[MAX_PATH];
  const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide, MAX_PATH);
  if (length <= 0) return {ReadFailure::Kind::CannotOpen, EINVAL};
  // Both lengths are in bytes, not characters: a 12-character name gives 24. The counted string
  // needs no terminator.
  UNICODE_STRING relative{static_cast<USHORT>(length * sizeof(wchar_t)), static_cast<USHORT>(length * sizeof(wchar_t)),
                          wide};
  OBJECT_ATTRIBUTES attributes;
  // The folder handle as root makes the name relative to it, so the folder's path is not walked
  // again for each file.
  InitializeObjectAttributes(&attributes, &relative, OBJ_CASE_INSENSITIVE, folder_.Get(), nullptr);
  IO_STATUS_BLOCK status;
  HANDLE file = nullptr;
  const NTSTATUS opened =
      NtCreateFile(&file, GENERIC_READ | SYNCHRONIZE, &attributes, &status, nullptr, 0, kShareMode, FILE_OPEN,
                   FILE_SYNCHRONOUS_IO_NONALERT | FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY, nullptr, 0);
  // Negative NTSTATUS values are errors. Translating them to Win32 codes lets Failure recognise a
  // missing name.
  if (opened < 0) return Failure(ReadFailure::Kind::CannotOpen, RtlNtStatusToDosError(opened));
  // The temporary owner lives until the read has returned, then closes the handle.
  return ReadOpenFile(OwnedHandle(file), bytes, rule);
}

bool FileReader::Stamp(const std::string& name, FileStamp& stamp) const { return StampOf(prefix_ + name, stamp); }

ReadFailure ReadWholeFile(const std::string& nativePath, FileBytes& bytes, const ReadRule& rule) {
  return ReadFileByPath(nativePath, bytes, rule);
}

}  // namespace dosfs
