/*
 * Output shared by the commands: results go to standard output through WriteOut, messages to
 * standard error through Say, and a failed write becomes exit code 2.
 */
#include <cstdarg>
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "platform/console/console.h"

namespace cli {

bool WriteOut(std::string_view bytes) { return console::Write(stdout, bytes); }

void Say(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  // The measuring pass uses up `arguments`, so the second pass needs its own copy.
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  // One byte more for the closing NUL, dropped below; a format error leaves the text empty.
  std::string text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.pop_back();
  console::Write(stderr, text);
}

bool FlushOut() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

int OutputFailed(const char* command) {
  Say("%s: cannot write the output\n", command);
  return 2;
}

int PrintHelp(const char* command, std::string_view text) {
  return WriteOut(text) && FlushOut() ? 0 : OutputFailed(command);
}

}  // namespace cli
