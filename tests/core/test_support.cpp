/*
 * Gives the tests their files, sample data and child processes. Scratch and cache paths carry the
 * process id, so test processes running side by side do not meet in the temporary directory. The
 * message builders fill fixture structs and leave the turning into file bytes to the cabinet
 * writer. A program run goes through one function that forks, redirects both outputs to files,
 * waits, and reads the files back. Trouble with directories, writes or forking is reported as a
 * test failure, not thrown, so a helper still returns a value.
 */
#include "tests/core/test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "platform/dosfs/owned.h"

namespace testsupport {

namespace {

// Reads from the current position, so the caller rewinds first if the file was written. A read
// error ends the loop as the end of file does, and the bytes read until then are returned.
std::string ReadRest(std::FILE* file) {
  std::string bytes;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  return bytes;
}

// A directory under the temporary directory, removed when the process ends.
class ProcessDirectory {
 public:
  // Only composes the path, as name, '-' and process id; nothing is created on disk here.
  explicit ProcessDirectory(const std::string& name)
      : path_((std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))).string()) {}
  // The error_code overload keeps a failed removal from throwing out of a destructor. A directory
  // that was never made is no error.
  ~ProcessDirectory() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

const std::string& TestCacheDirectory() {
  // Built at the first call and destroyed at normal process exit, which is when the directory
  // goes.
  static const ProcessDirectory directory("quarrix-cache");
  return directory.Path();
}

ScratchDirectory::ScratchDirectory() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Parameterised suites and tests carry a '/' in their names; the directory stays one level.
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  // "Table/CleanTextTest.RemovesTheCodes/3" becomes "Table-CleanTextTest.RemovesTheCodes-3".
  std::replace(name.begin(), name.end(), '/', '-');
  root_ = std::filesystem::temp_directory_path() / ("quarrix-" + std::to_string(::getpid()) + "-" + name);
  std::error_code error;
  // Clears what an earlier process with the same id may have left. The name depends only on
  // process and test, so a second object in the same test empties and shares the first one's
  // directory.
  std::filesystem::remove_all(root_, error);
  // create_directories also returns false for a directory that already exists, so a leftover that
  // could not be removed is reported here too.
  if (!std::filesystem::create_directories(root_, error)) ADD_FAILURE() << "cannot make " << root_ << ": " << error;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code error;
  std::filesystem::remove_all(root_, error);
}

std::string ScratchDirectory::Path(const std::string& relative) const { return (root_ / relative).string(); }

std::string ScratchDirectory::Write(const std::string& relative, const std::string& bytes) const {
  const std::string path = Path(relative);
  // A failed expectation does not end the test, so the path is returned either way.
  EXPECT_TRUE(fixtures::WriteBytes(path, bytes)) << path;
  return path;
}

search::QueryTerm Term(search::FieldCode field, const std::string& pattern, unsigned flags, search::Connector join) {
  search::QueryTerm term;
  term.Field = field;
  search::SetPattern(term, pattern);
  // The flag is the negative of the field: flags of 0 give Contains 1.
  term.Contains = (flags & kDoesNotContain) ? 0 : 1;
  term.CaseSensitive = (flags & kCaseSensitive) ? 1 : 0;
  term.WholeWords = (flags & kWholeWords) ? 1 : 0;
  term.Join = join;
  return term;
}

search::QueryList Query(std::initializer_list<search::QueryTerm> terms, int count) {
  search::QueryList query;
  std::int16_t slot = 0;
  for (const search::QueryTerm& term : terms) query.Terms[slot++] = term;
  // Any negative count means the number of terms. An explicit one is stored unchecked, so two
  // terms with a count of 5 give a Count of 5.
  query.Count = count < 0 ? slot : static_cast<std::int16_t>(count);
  return query;
}

std::string ReadFile(const std::string& path) {
  const dosfs::OwnedStream file(std::fopen(path.c_str(), "rb"));
  // A missing file and an empty one give the same result.
  return file ? ReadRest(file.Get()) : std::string();
}

fixtures::Message FiguresMessage(int recordType) {
  fixtures::Message message;
  message.recordType = recordType;
  message.sent = {4, 3, 1996};
  message.received = {5, 3, 1996};
  message.subject = "Quarterly figures";
  message.authorName = "Bo Ray";
  message.authorAddress = "bo@host";
  message.recipientName = "Ann Lee";
  message.recipientAddress = "ann@host";
  // Holds a CR LF, a bare LF and an "@b" code, so both line ends and the code removal have
  // something to act on.
  message.text = "Line one\r\nline @btwo\n";
  return message;
}

void WriteAnnsMessage(const ScratchDirectory& scratch, const std::string& relative, const std::string& subject,
                      const std::string& text) {
  fixtures::Message message;
  message.recordType = 5;
  message.sent = {2, 4, 1996};
  message.subject = subject;
  message.authorName = "Ann";
  message.text = text;
  scratch.Write(relative, fixtures::MessageFileBytes(message));
}

std::string ClubNewsThreadBytes() {
  fixtures::Message thread;
  thread.subject = "Club news";
  thread.authorName = "Club Meetings";
  thread.sent = {1, 1, 1996};
  std::vector<fixtures::ThreadMessage> messages;
  for (int n = 1; n <= 3; ++n) {
    const std::string number = std::to_string(n);
    fixtures::ThreadMessage message;
    message.sent = {n, 2, 1996};
    // Message 1 is received on day 11 and message 3 on day 13; message 2 keeps the fixture's
    // default date.
    if (n != 2) message.received = {n + 10, 2, 1996};
    message.authorName = "Author " + number;
    message.authorAddress = "author" + number + "@host";
    message.recipientName = "Reader " + number;
    message.recipientAddress = "reader" + number + "@host";
    message.text = "Text of message " + number + "\n";
    messages.push_back(message);
  }
  return fixtures::ThreadFileBytes(thread, messages);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Only LF splits, so "a\r\nb\nc" gives "a\r" and "b", and a lone "\n" gives one empty line.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

CliRun RunQuarrix(const std::vector<std::string>& arguments, const CliOptions& options) {
  std::vector<std::string> argv{QUARRIX_CLI_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProgram(argv, options);
}

// An exit code of 127 can mean that the child failed to redirect, change directory or start the
// program. A failed fork or a death by signal leaves -1.
CliRun RunProgram(std::vector<std::string> argv, const CliOptions& options) {
  std::vector<char*> raw;
  // The pointers lead into the strings of argv, which must not change or go away before execv.
  for (std::string& argument : argv) raw.push_back(argument.data());
  raw.push_back(nullptr);

  CliRun run;
  // Unnamed files take the output: nothing to clean up, and no pipe to fill while we wait.
  const dosfs::OwnedStream outFile(options.outputFile.empty() ? std::tmpfile()
                                                              : std::fopen(options.outputFile.c_str(), "wb"));
  const dosfs::OwnedStream errFile(std::tmpfile());
  std::FILE* const out = outFile.Get();
  std::FILE* const err = errFile.Get();
  const std::string& cache = TestCacheDirectory();  // made in this process, which removes it
  if (out && err) {
    const pid_t child = ::fork();
    if (child == 0) {
      // _exit skips the exit handlers, stream flushes and static destructors copied from the
      // parent; the last of these would remove the shared cache directory.
      if (::dup2(::fileno(out), STDOUT_FILENO) < 0 || ::dup2(::fileno(err), STDERR_FILENO) < 0) ::_exit(127);
      // Comes before execv, so a relative program path is looked up from the new directory, while
      // a relative outputFile was already opened from the old one.
      if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) ::_exit(127);
      ::setenv("LC_ALL", options.locale.c_str(), 1);
      ::setenv("QUARRIX_CACHE_DIR", cache.c_str(), 1);
      ::unsetenv("QUARRIX_CACHE");
      // Applied after the defaults above so that an entry can override them. The first '=' splits:
      // "A=b=c" sets A to "b=c", "A=" sets it empty, and "A" unsets it.
      for (const std::string& variable : options.environment) {
        const std::size_t equals = variable.find('=');
        if (equals == std::string::npos)
          ::unsetenv(variable.c_str());
        else
          ::setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
      }
      // Runs last, with the outputs, directory and environment already in place, so it can still
      // change them.
      if (options.inChild) options.inChild();
      ::execv(raw[0], raw.data());
      ::_exit(127);
    }
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    EXPECT_GT(child, 0) << "fork failed";
    // The child's descriptors share their file offset with these streams, so the offset stands
    // after the program's output until rewound.
    std::rewind(out);
    std::rewind(err);
    // A named output file is open for writing only and cannot be read back through this stream.
    if (options.outputFile.empty()) run.out = ReadRest(out);
    run.err = ReadRest(err);
  } else {
    ADD_FAILURE() << "no temporary files for the output of " << raw[0];
  }
  return run;
}

}  // namespace testsupport
