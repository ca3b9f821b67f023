#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

#include "platform/console/console.h"

namespace console {
namespace {

// The length of the well-formed UTF-8 character at `at`, or 0.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : (lead & 0xF0) == 0xE0        ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  const unsigned char second = byte(at + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second >= 0x90))
    return 0;
  return length;
}

}  // namespace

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

std::string PathToUtf8(const std::string& path) {
  std::size_t ascii = 0;
  while (ascii < path.size() && static_cast<unsigned char>(path[ascii]) < 0x80) ++ascii;
  if (ascii == path.size()) return path;
  std::string out;
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t length = Utf8Length(path, at);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++at;
    } else {
      out.append(path, at, length);
      at += length;
    }
  }
  return out;
}

void UseBinaryOutput() {}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

}  // namespace console
