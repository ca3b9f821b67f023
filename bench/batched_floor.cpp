// The floor of the search benchmark for the search's own way of reading: like read_floor, it
// lists each directory given and only reads every file in it, one thread; but it reads through
// dosfs::FileSequence, as the search does (batches of opens and reads through io_uring on
// Linux). A search against this floor shows what the search adds to its reading. Prints the
// bytes read.
#include <dirent.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dosfs/dosfs.h"

int main(int argc, char** argv) {
  dosfs::FileSequence files;
  std::vector<std::string> names;
  unsigned long long total = 0;
  for (int i = 1; i < argc; ++i) {
    dosfs::OwnedListing directory(opendir(argv[i]));
    if (!directory) {
      std::fprintf(stderr, "batched_floor: cannot list %s\n", argv[i]);
      return 1;
    }
    names.clear();
    while (dirent* entry = readdir(directory.Get())) {
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    }
    directory.Close();
    const dosfs::FileReader folder(argv[i]);
    files.Begin(folder, names.data(), names.size(), dosfs::ReadRule());
    for (std::size_t f = 0; f < names.size(); ++f) {
      std::string_view bytes;
      if (files.Next(bytes)) total += bytes.size();
    }
  }
  std::printf("%llu\n", total);
  return 0;
}
