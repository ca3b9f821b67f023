/*
 * Uses UTF-16 as the pivot between UTF-8 and the ANSI code page: Wide and Narrow do each
 * conversion, and the path functions chain the two. Write picks its route by asking whether the
 * stream's handle is a console. Interruptions arrive on another thread, so the note is set and
 * read with interlocked calls.
 */
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <csignal>

#include "platform/console/console.h"
#include "platform/dosfs/owned.h"

namespace console {
namespace {

// The first call measures, the second converts. Empty text returns early because the system call
// rejects a length of 0. The explicit length means no terminator is counted.
std::wstring Wide(const std::string& text, UINT codePage) {
  if (text.empty()) return std::wstring();
  const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string Narrow(const std::wstring& text, UINT codePage) {
  if (text.empty()) return std::string();
  const int length =
      WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(length, '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr, nullptr);
  return narrow;
}

}  // namespace

std::vector<std::string> TextArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return ByteArguments(argc, argv);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Narrow(wide[i], CP_UTF8));
  // The strings and their pointer array are one block, freed together once copied.
  LocalFree(wide);
  return arguments;
}

std::vector<std::string> ByteArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

bool TakesUtf8() { return true; }

bool Write(std::FILE* stream, std::string_view text) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  // GetConsoleMode fails for files and pipes, which makes it the test for a console.
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && !std::ferror(stream);
  // WriteConsoleW bypasses the stream's buffer, so text still held there would otherwise appear
  // after this text.
  if (std::fflush(stream) != 0) return false;
  const std::wstring wide = Wide(std::string(text), CP_UTF8);
  // A console takes a limited number of characters per call.
  constexpr std::size_t kPiece = 8192;
  for (std::size_t at = 0; at < wide.size(); at += kPiece) {
    // 20000 units go out as 8192, 8192 and 3616.
    const DWORD count = static_cast<DWORD>(wide.size() - at < kPiece ? wide.size() - at : kPiece);
    DWORD written = 0;
    if (!WriteConsoleW(handle, wide.data() + at, count, &written, nullptr) || written != count) return false;
  }
  return true;
}

std::string PathFromUtf8(const std::string& text) { return Narrow(Wide(text, CP_UTF8), CP_ACP); }

std::string PathToUtf8(const std::string& path) { return Narrow(Wide(path, CP_ACP), CP_UTF8); }

void UseBinaryOutput() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

namespace {

volatile LONG interruption = 0;

// Runs on a thread of its own: the note is all it makes.
BOOL WINAPI NoteInterruption(DWORD event) {
  // FALSE leaves other events, such as closing the console, to the next handler; TRUE below keeps
  // the process running.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  InterlockedExchange(&interruption, SIGINT);
  return TRUE;
}

}  // namespace

void CatchInterruptions() { SetConsoleCtrlHandler(NoteInterruption, TRUE); }

// Exchanging 0 for 0 changes nothing: it serves as an atomic read.
int Interruption() { return static_cast<int>(InterlockedCompareExchange(&interruption, 0, 0)); }

const char* SignalName(int signal) { return signal == SIGINT ? "Ctrl+C" : "a signal"; }

unsigned long ProcessId() { return GetCurrentProcessId(); }

bool ProcessRuns(unsigned long id) {
  const dosfs::OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id)));
  // Access denied means that the process exists but may not be opened.
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  // A process can still be opened after it has ended while another handle to it is held, so the
  // exit code decides.
  return GetExitCodeProcess(process.Get(), &code) && code == STILL_ACTIVE;
}

}  // namespace console
