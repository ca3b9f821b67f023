// The floor of the search benchmark: lists each directory given and only opens, reads and
// closes every file in it, the least any search of these files must do, the way the least costly
// search would: one thread, every file opened with openat relative to its directory, read into
// one reused buffer that begins at a page boundary and holds the largest file in one read (a read
// that comes back short is the end). Prints the bytes read.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/dosfs/owned.h"

int main(int argc, char** argv) {
  constexpr std::size_t kBufferSize = 1 << 20;
  char* buffer = static_cast<char*>(std::aligned_alloc(4096, kBufferSize));
  unsigned long long total = 0;
  for (int i = 1; i < argc; ++i) {
    const dosfs::OwnedListing directory(opendir(argv[i]));
    if (!directory) {
      std::fprintf(stderr, "read_floor: cannot list %s\n", argv[i]);
      return 1;
    }
    const int folder = dirfd(directory.Get());
    while (dirent* entry = readdir(directory.Get())) {
      if (entry->d_name[0] == '.') continue;
      const dosfs::OwnedDescriptor file(openat(folder, entry->d_name, O_RDONLY | O_CLOEXEC));
      if (!file) continue;
      ssize_t got;
      while ((got = read(file.Get(), buffer, kBufferSize)) > 0) {
        total += static_cast<unsigned long long>(got);
        if (static_cast<std::size_t>(got) < kBufferSize) break;
      }
    }
  }
  std::printf("%llu\n", total);
  std::free(buffer);
  return 0;
}
