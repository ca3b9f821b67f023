// Helpers shared by the native tests: a scratch directory per test, whole-file reads, sample
// messages, and a runner for the `quarrix` program built beside the tests.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "search/query.h"
#include "tools/cabinet_writer.h"

namespace testsupport {

// A directory of one test's own under the temporary directory, named after the process and the
// running test (so it must be made while a test runs). It is empty when made and removed with
// everything in it when destroyed.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // `relative` below the root; "CAB/" keeps its trailing separator.
  std::string Path(const std::string& relative) const;
  // Writes `bytes` to `relative`, making missing directories; a failure fails the test. Returns
  // the file's path.
  std::string Write(const std::string& relative, const std::string& bytes) const;

 private:
  std::filesystem::path root_;
};

// A query term as the Query Helper leaves it: Term(FieldCode::Subject, "budget") contains
// "budget" anywhere, in any case, and ends the query; `flags` (kDoesNotContain, kCaseSensitive,
// kWholeWords, or'ed) and `join` change that.
enum TermFlag : unsigned { kDoesNotContain = 1, kCaseSensitive = 2, kWholeWords = 4 };
search::QueryTerm Term(search::FieldCode field, const std::string& pattern, unsigned flags = 0,
                       search::Connector join = search::Connector::End);

// A query of `terms` in their slots; its Count is `count`, or the number of terms when -1.
search::QueryList Query(std::initializer_list<search::QueryTerm> terms, int count = -1);

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// The lines of `text`, each ended by LF (a last line without one is left out).
std::vector<std::string> Lines(const std::string& text);

// Record type `recordType` from Bo Ray (bo@host) to Ann Lee (ann@host), sent 04/03/1996 and
// received 05/03/1996, subject "Quarterly figures", text "Line one\r\nline @btwo\n".
fixtures::Message FiguresMessage(int recordType);

// A message of record type 5 from "Ann", sent 02/04/1996, with `subject` and `text`, written to
// `relative` below `scratch`.
void WriteAnnsMessage(const ScratchDirectory& scratch, const std::string& relative, const std::string& subject,
                      const std::string& text);

// Thread file "Club news" (whole-thread string "Club Meetings", sent 01/01/1996) of three
// messages: message n is from "Author n" (authorn@host) to "Reader n" (readern@host), sent n/02/1996,
// received n+10/02/1996 except message 2, which has no receipt date, text "Text of message n\n".
std::string ClubNewsThreadBytes();

struct CliRun {
  int exitCode = -1;  // -1: did not exit normally
  std::string out;
  std::string err;
};

struct CliOptions {
  std::string workingDirectory;    // where the program starts; empty: this process's own
  std::string outputFile;          // opened for writing as its standard output (such as /dev/full)
                                   // instead of a captured one; `out` then stays empty
  std::string locale = "C.UTF-8";  // LC_ALL of the program
  // "NAME=VALUE" set for the program, or "NAME" to unset it. Unless it is set here, the program's
  // QUARRIX_CACHE_DIR is a directory of this test process's own (TestCacheDirectory), so that no
  // test writes a pack into the user's cache.
  std::vector<std::string> environment = {};
  // Made in the child before it starts the program: limits, another user, the environment.
  std::function<void()> inChild{};
};

// The cache directory of the programs this test process runs; removed when the process ends.
const std::string& TestCacheDirectory();

// Runs the `quarrix` program with `arguments` (no shell between) and waits for it.
CliRun RunQuarrix(const std::vector<std::string>& arguments, const CliOptions& options = {});
// The same for the program at the path `argv[0]`.
CliRun RunProgram(std::vector<std::string> argv, const CliOptions& options = {});

}  // namespace testsupport
