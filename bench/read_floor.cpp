// The floor of the search benchmark: lists each directory given and only opens, reads and
// closes every file in it, the least any search of these files must do. Prints the bytes read.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  static char buffer[1 << 16];
  unsigned long long total = 0;
  for (int i = 1; i < argc; ++i) {
    DIR* directory = opendir(argv[i]);
    if (!directory) {
      std::fprintf(stderr, "read_floor: cannot list %s\n", argv[i]);
      return 1;
    }
    while (dirent* entry = readdir(directory)) {
      if (entry->d_name[0] == '.') continue;
      const std::string path = std::string(argv[i]) + "/" + entry->d_name;
      int file = open(path.c_str(), O_RDONLY);
      if (file < 0) continue;
      ssize_t got;
      while ((got = read(file, buffer, sizeof buffer)) > 0) total += static_cast<unsigned long long>(got);
      close(file);
    }
    closedir(directory);
  }
  std::printf("%llu\n", total);
  return 0;
}
