#include "platform/dosfs/dosfs.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace dosfs {
namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The entry of `directory` that DOS would take for `component`, or the component as written.
std::string MatchComponent(const std::string& directory, std::string component) {
  while (component.size() > 1 && component.back() == '.' && component != "..") component.pop_back();
  if (component == "." || component == "..") return component;
  std::string candidate = directory.empty() ? component : directory + "/" + component;
  if (Exists(candidate)) return component;
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (!listing) return component;
  std::string match = component;
  while (dirent* entry = readdir(listing)) {
    if (strcasecmp(entry->d_name, component.c_str()) == 0) {
      match = entry->d_name;
      break;
    }
  }
  closedir(listing);
  return match;
}

}  // namespace

std::string NativePath(const std::string& path) {
  std::string resolved;
  size_t start = 0;
  if (!path.empty() && path[0] == '/') {
    resolved = "/";
    start = 1;
  }
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    if (!component.empty()) {
      std::string directory = resolved == "/" ? "/" : resolved;
      std::string matched = MatchComponent(directory == "/" ? "" : directory, component);
      if (directory == "/") resolved = "/" + matched;
      else resolved = resolved.empty() ? matched : resolved + "/" + matched;
    }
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
  DIR* listing = opendir(native.c_str());
  if (!listing) return false;
  std::vector<std::string> names;
  while (dirent* entry = readdir(listing)) {
    if (entry->d_name[0] == '.') continue;
    struct stat info;
    std::string full = native + "/" + entry->d_name;
    if (stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(entry->d_name);
  }
  closedir(listing);
  for (const std::string& name : names) visit(name);
  return true;
}

// POSIX opens a directory for reading and fails only at the first read; DOS refuses to open it.
std::FILE* OpenForReading(const std::string& path) {
  std::FILE* file = std::fopen(NativePath(path).c_str(), "rb");
  struct stat info;
  if (file && fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

}  // namespace dosfs
