// The terminal's side of the command line's text: its arguments, whether its encoding is
// UTF-8, and text and paths in the forms it takes.
//
// On POSIX the arguments and paths are bytes as given, and the locale's character set
// (nl_langinfo(CODESET)) is the terminal's encoding. On Windows the arguments come from the
// wide command line (GetCommandLineW), text goes to a console as UTF-16 and elsewhere as
// UTF-8, and paths are in the ANSI code page, as the file services take them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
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

// Writes UTF-8 `text` to `stream` (stdout or stderr). On Windows a console gets it as UTF-16
// through WriteConsoleW, so that every character shows whatever the console's code page is;
// a file or a pipe (and every stream on POSIX) gets the UTF-8 bytes as they are. False when the
// write fails.
bool Write(std::FILE* stream, std::string_view text);

// A path given as UTF-8 text, as the file services take it (Windows: the ANSI code page;
// POSIX: unchanged).
std::string PathFromUtf8(const std::string& text);

// A path as the file services hold it, as the text of a record (Windows: converted from the
// ANSI code page; POSIX: its bytes unchanged, which need not be UTF-8: ValidUtf8 shows them).
std::string PathToUtf8(const std::string& path);

// Whether `bytes` are well-formed UTF-8.
bool IsUtf8(std::string_view bytes);
// `bytes` with every byte that is not part of a well-formed UTF-8 character shown as U+FFFD.
std::string ValidUtf8(std::string_view bytes);

// Standard output and error take bytes as they are written (Windows: no LF to CR LF).
void UseBinaryOutput();

// Whether `stream` is a terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);

// From this call on, SIGINT, SIGTERM and SIGHUP (Windows: Ctrl+C and Ctrl+Break) no longer end
// the process at once: they are noted, for a run that must clean up before it ends.
void CatchInterruptions();
// The signal noted (SIGINT, SIGTERM, SIGHUP; on Windows SIGINT for both keys), or 0.
int Interruption();
// "SIGTERM" ...: the name of a signal Interruption gave.
const char* SignalName(int signal);

// This process's number, and whether a process with a given number runs (one of another user's
// counts too), for the files named after the process that makes them.
unsigned long ProcessId();
bool ProcessRuns(unsigned long id);

}  // namespace console
