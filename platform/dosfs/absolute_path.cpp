/*
 * Resolves against the current directory, then folds ".." steps on the text alone, without
 * following symbolic links.
 */
#include <filesystem>
#include <system_error>

#include "platform/dosfs/dosfs.h"

namespace dosfs {

std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

}  // namespace dosfs
