// What the observers of every command share: a folder directory is entered when it is one (the
// command line changes no current directory).
#pragma once

#include <string>

#include "platform/dosfs/dosfs.h"
#include "search/search_engine.h"

namespace cli {

class CommandObserver : public search::SearchObserver {
 public:
  bool EnterDirectory(const std::string& directory) override { return dosfs::IsDirectory(directory); }
};

}  // namespace cli
