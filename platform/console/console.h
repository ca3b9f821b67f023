// The terminal's side of the command line's text: its arguments, whether its encoding is
// UTF-8, and text and paths in the forms it takes.
//
// On POSIX the arguments and paths are bytes as given, and the locale's character set
// (nl_langinfo(CODESET)) is the terminal's encoding. On Windows the arguments come from the
// wide command line, the console's output code page is the terminal's encoding, and paths are
// in the ANSI code page, as the file services take them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace console {

// The arguments after the program's name as UTF-8 text (POSIX: as given).
std::vector<std::string> TextArguments(int argc, char** argv);

// The arguments after the program's name as bytes, as the C runtime hands them over.
std::vector<std::string> ByteArguments(int argc, char** argv);

// Whether text written in UTF-8 shows as it should: a UTF-8 locale, or the C/POSIX locale
// (plain ASCII, where UTF-8 is the only reading that today's terminals give non-ASCII bytes);
// on Windows always, the output being converted to the console's code page.
bool TakesUtf8();

// UTF-8 text as the terminal's encoding writes it (Windows: the console output code page,
// a character it lacks shown as '?'; POSIX: unchanged).
std::string FromUtf8(const std::string& text);

// A path given as UTF-8 text, as the file services take it (Windows: the ANSI code page;
// POSIX: unchanged).
std::string PathFromUtf8(const std::string& text);

// A path as the file services hold it, as UTF-8 text (Windows: from the ANSI code page;
// POSIX: unchanged when it is UTF-8, else each byte that is not is shown as U+FFFD).
std::string PathToUtf8(const std::string& path);

// Standard output and error take bytes as they are written (Windows: no LF to CR LF).
void UseBinaryOutput();

// Whether `stream` is a terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);

}  // namespace console
