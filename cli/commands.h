// The subcommands of `quarrix`. Each takes the arguments after its name and returns the exit
// code: 0 success (for `search`: something matched), 1 nothing matched, 2 an error or bad usage.
#pragma once

#include <string>
#include <vector>

namespace cli {

using Arguments = std::vector<std::string>;

// "--help" or "-h".
inline bool IsHelpOption(const std::string& argument) { return argument == "--help" || argument == "-h"; }

int RunFolders(const Arguments& arguments);
int RunSearch(const Arguments& arguments);
int RunShow(const Arguments& arguments);

}  // namespace cli
