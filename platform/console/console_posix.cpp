#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

#include "platform/console/console.h"

namespace console {

std::vector<std::string> TextArguments(int argc, char** argv) { return ByteArguments(argc, argv); }

std::vector<std::string> ByteArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

bool TakesUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
}

std::string FromUtf8(const std::string& text) { return text; }

std::string PathFromUtf8(const std::string& text) { return text; }

std::string PathToUtf8(const std::string& path) { return path; }

void UseBinaryOutput() {}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

}  // namespace console
