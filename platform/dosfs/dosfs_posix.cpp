#include "platform/dosfs/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace dosfs {
namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// `directory` joined with `name`; `directory` is "" (the current directory), "/" or a path.
std::string Join(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory == "/" ? "/" + name : directory + "/" + name;
}

// The entry of `directory` that DOS would take for `component`, or the component as written.
std::string MatchComponent(const std::string& directory, std::string component) {
  while (component.size() > 1 && component.back() == '.' && component != "..") component.pop_back();
  if (component == "." || component == "..") return component;
  if (Exists(Join(directory, component))) return component;
  const OwnedListing listing(opendir(directory.empty() ? "." : directory.c_str()));
  if (!listing) return component;
  while (dirent* entry = readdir(listing.Get())) {
    if (strcasecmp(entry->d_name, component.c_str()) == 0) return entry->d_name;
  }
  return component;
}

}  // namespace

std::string NativePath(const std::string& path) {
  // A path that exists as written needs no matching; this is the common case and costs one stat.
  if (path.empty() || (path.back() != '.' && Exists(path))) return path;
  std::string resolved = path[0] == '/' ? "/" : "";
  size_t start = resolved.size();
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(start, end - start);
    if (!component.empty()) resolved = Join(resolved, MatchComponent(resolved, component));
    start = end + 1;
  }
  return resolved.empty() ? path : resolved;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(NativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ChangeDirectory(const std::string& path) { return chdir(NativePath(path).c_str()) == 0; }

bool ForEachFile(const std::string& directory, const std::function<void(const std::string&)>& visit) {
  std::string native = NativePath(directory);
  OwnedListing listing(opendir(native.c_str()));
  if (!listing) return false;
  std::vector<std::string> names;
  while (dirent* entry = readdir(listing.Get())) {
    if (entry->d_name[0] == '.') continue;
    // The entry's type usually comes with it; only links and file systems that do not report
    // types need a stat.
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat info;
      regular = stat((native + "/" + entry->d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
    if (regular) names.push_back(entry->d_name);
  }
  listing.Close();  // before the visits, which open files
  for (const std::string& name : names) visit(name);
  return true;
}

// POSIX opens a directory for reading and fails only at the first read; DOS refuses to open it.
OwnedStream OpenForReading(const std::string& path) {
  OwnedStream file(std::fopen(NativePath(path).c_str(), "rb"));
  struct stat info;
  if (file && fstat(fileno(file.Get()), &info) == 0 && S_ISDIR(info.st_mode)) return OwnedStream();
  return file;
}

namespace {

// Reads the open `file` whole into `bytes` and closes it. False only for a directory, which
// POSIX opens and refuses at the first read, where DOS refuses to open it.
bool ReadAndClose(const OwnedDescriptor file, FileBytes& bytes) {
  bool isFile = true;
  for (;;) {
    std::size_t wanted = 0;
    char* room = bytes.Room(wanted);
    const ssize_t got = read(file.Get(), room, wanted);
    if (got < 0) {
      isFile = !(errno == EISDIR && bytes.Size() == 0);
      break;
    }
    bytes.Added(static_cast<std::size_t>(got));
    // A regular file reads short only at its end: no further read is needed to see it.
    if (static_cast<std::size_t>(got) < wanted) break;
  }
  return isFile;
}

}  // namespace

FileReader::FileReader(const std::string& nativeDirectory)
    : prefix_(nativeDirectory.empty() || nativeDirectory.back() == '/' ? nativeDirectory : nativeDirectory + "/"),
      folder_(open(nativeDirectory.empty() ? "." : nativeDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

FileReader::~FileReader() = default;

bool FileReader::ReadWholeFile(const std::string& name, FileBytes& bytes) const {
  bytes.Clear();
  // A directory that could not be opened as one is still tried by path, as a listing that
  // worked without it would be.
  OwnedDescriptor file(folder_ ? openat(folder_.Get(), name.c_str(), O_RDONLY | O_CLOEXEC)
                               : open((prefix_ + name).c_str(), O_RDONLY | O_CLOEXEC));
  return file && ReadAndClose(std::move(file), bytes);
}

bool ReadWholeFile(const std::string& nativePath, FileBytes& bytes) {
  bytes.Clear();
  OwnedDescriptor file(open(nativePath.c_str(), O_RDONLY | O_CLOEXEC));
  return file && ReadAndClose(std::move(file), bytes);
}

}  // namespace dosfs
