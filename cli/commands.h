// The subcommands of `quarrix`. Each takes the arguments after its name and returns the exit
// code: 0 success (for `search`: something matched), 1 nothing matched, 2 an error or bad usage.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

class TextCodec;

using Arguments = std::vector<std::string>;

// Standard output of every command. A command stops at the first write that fails, says so once
// with OutputFailed and exits 2. stdio may see a failure only when it passes its buffer on, so
// a command ends its output with FlushOut.
bool WriteOut(std::string_view bytes);
bool FlushOut();
// printf's `format` with its arguments (UTF-8 text) on standard error, through console::Write.
void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "COMMAND: cannot write the output" on standard error; returns the exit code 2.
int OutputFailed(const char* command);
// `text` to standard output: 0, or OutputFailed.
int PrintHelp(const char* command, std::string_view text);

// The words of an argument that looks like an option but is none of the command's.
inline std::string UnknownOption(const std::string& argument) { return "unknown option '" + argument + "'"; }

int RunFolders(const Arguments& arguments, const TextCodec& codec);
int RunSearch(const Arguments& arguments, const TextCodec& codec);
int RunShow(const Arguments& arguments, const TextCodec& codec);
int RunExport(const Arguments& arguments, const TextCodec& codec);
int RunCache(const Arguments& arguments, const TextCodec& codec);

}  // namespace cli
