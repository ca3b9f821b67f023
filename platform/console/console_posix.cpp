/*
 * Hands text and paths through unchanged and leaves the encoding question to the locale. Signals
 * are only noted: CatchInterruptions installs a handler that stores the number, and the run has to
 * poll Interruption to learn of it.
 */
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>

#include "platform/console/console.h"

namespace console {

std::vector<std::string> TextArguments(int argc, char** argv) { return ByteArguments(argc, argv); }

std::vector<std::string> ByteArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

bool TakesUtf8() {
  // A program starts in the "C" locale; without this call nl_langinfo would not describe the
  // user's.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  // The second name is glibc's for the plain ASCII of the C locale.
  return std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
}

bool Write(std::FILE* stream, std::string_view text) {
  // The stream's error flag persists, so an earlier failure also gives false.
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && !std::ferror(stream);
}

std::string PathFromUtf8(const std::string& text) { return text; }

std::string PathToUtf8(const std::string& path) { return path; }

void UseBinaryOutput() {}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

namespace {

// The type a signal handler may write; a later signal replaces an earlier one.
volatile std::sig_atomic_t interruption = 0;

void NoteInterruption(int signal) { interruption = signal; }

}  // namespace

void CatchInterruptions() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = NoteInterruption;
  sigemptyset(&action.sa_mask);
  // A read or write cut short by the signal is made again; the run sees the note after it.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int Interruption() { return interruption; }

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }

// Signal 0 delivers nothing and only checks; EPERM means the process exists but belongs to someone
// else.
bool ProcessRuns(unsigned long id) { return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM; }

}  // namespace console
