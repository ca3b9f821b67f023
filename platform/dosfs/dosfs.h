// DOS-style file services for the portable core: directory check and change, the "*.*"
// enumeration of normal files, and opening a file named by a DOS-style path.
//
// On Windows these are the real calls. On POSIX they emulate DOS semantics: path components are
// matched without regard to case, a trailing dot of a component is ignored ("NEWS." names the
// directory NEWS), names that begin with a dot count as hidden, and directories are never listed.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace dosfs {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// The path as the host file system names it: unchanged on Windows; on POSIX each existing
// component is matched case-insensitively and a trailing dot dropped. Components that cannot be
// matched are kept as written, so opening the result fails as it would on DOS.
std::string NativePath(const std::string& path);

bool IsDirectory(const std::string& path);

// Makes `path` the process's current directory (drive included on Windows).
bool ChangeDirectory(const std::string& path);

// Calls `visit` with the name (no directory) of every normal file in `directory`, in the
// platform's enumeration order: what "directory\*.*" finds with normal attributes, so no
// directories, hidden or system files. Returns false when the directory cannot be read.
bool ForEachFile(const std::string& directory, const std::function<void(const std::string&)>& visit);

// fopen(path, "rb") on the native path; nullptr when it cannot be opened.
std::FILE* OpenForReading(const std::string& path);

// Reads the whole file at `nativePath` (a path NativePath has resolved, or one from a listing)
// into `bytes`, which grows as needed and is never shrunk, so one buffer serves many files;
// `size` receives the number of bytes read. Returns false when the file cannot be opened (a
// directory cannot). A read that fails midway ends the bytes there, as if the file were cut
// short. Costs one open, one read per buffer-full and one close: the search reads every file
// of a cabinet through it.
bool ReadWholeFile(const std::string& nativePath, std::vector<char>& bytes, std::size_t& size);

}  // namespace dosfs
