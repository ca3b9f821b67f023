// A run does everything it says, or says what it could not do and exits 2: the command line
// under failing opens, listings, reads and rings (an LD_PRELOAD fault injector), odd files in
// the places of the index and of message files, a folder its user cannot list, too few
// descriptors, a signal in the middle of an export.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dosfs/owned.h"
#include "tests/core/test_support.h"
#include "tools/cabinet_writer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CliOptions;
using testsupport::CliRun;

// Three folders of mails and threads, a file that is no message, and the baskets.
class CliFailureTest : public testing::Test {
 protected:
  void SetUp() override {
    index_ = scratch_.Write(
        "CAB/cabinet.dat",
        fixtures::CabinetIndexBytes({{"FOLDER01ABC", "Club"}, {"NEWS", "News"}, {"RECIPES", "Recipes"}}));
    for (int i = 0; i < 6; ++i) {
      Mail("FOLDER01.ABC/M" + std::to_string(i) + ".MSG", i);
      Mail("NEWS/N" + std::to_string(i) + ".MSG", i + 10);
      Mail("RECIPES/R" + std::to_string(i) + ".MSG", i + 20);
    }
    fixtures::Message thread;
    thread.recordType = 3;
    thread.subject = "Club news";
    thread.authorName = "Club Meetings";
    std::vector<fixtures::ThreadMessage> messages(3);
    for (int n = 0; n < 3; ++n) {
      messages[n].authorName = "Author " + std::to_string(n);
      messages[n].text = "the budget, part " + std::to_string(n) + "\n";
    }
    scratch_.Write("CAB/FOLDER01.ABC/THREAD.MSG", fixtures::ThreadFileBytes(thread, messages));
    scratch_.Write("CAB/NEWS/NOTES.TXT", "not a message file");
    Mail("../basket.in/IN.MSG", 30);
    fs::create_directories(scratch_.Root() / "basket.out");
  }

  void Mail(const std::string& relative, int n) {
    fixtures::Message message;
    message.recordType = n % 2 ? 1 : 5;
    message.sent = {1 + n % 28, 4, 1996};
    message.subject = "Mail " + std::to_string(n);
    message.authorName = "Ann";
    message.text = n % 3 ? "the budget " + std::string(static_cast<std::size_t>(n) * 100, 'x') : "nothing";
    scratch_.Write("CAB/" + relative, fixtures::MessageFileBytes(message));
  }

  testsupport::ScratchDirectory scratch_;
  std::string index_;
};

// --- the fault sweep --------------------------------------------------------------------------

// Every file below `root` (path relative to it -> bytes), hidden ones included.
std::map<std::string, std::string> FilesBelow(const fs::path& root) {
  std::map<std::string, std::string> files;
  std::error_code code;
  if (fs::is_regular_file(root, code)) {
    files[""] = testsupport::ReadFile(root.string());
    return files;
  }
  for (fs::recursive_directory_iterator entry(root, code), end; !code && entry != end; entry.increment(code)) {
    if (entry->is_regular_file())
      files[fs::relative(entry->path(), root).string()] = testsupport::ReadFile(entry->path().string());
  }
  return files;
}

bool PartFileBelow(const fs::path& root) {
  std::error_code code;
  for (fs::recursive_directory_iterator entry(root, code), end; !code && entry != end; entry.increment(code)) {
    if (entry->path().filename().string().find(".part") != std::string::npos) return true;
  }
  return false;
}

struct Answer {
  int exitCode = -1;
  std::string out;
  std::string err;
  std::map<std::string, std::string> files;  // an export's
  bool partLeft = false;
};

struct Counts {
  std::map<std::string, long> calls;  // of each kind of the injector
};

// One kind of run of the sweep: a command line (with OUT where an export's output goes).
struct Command {
  std::string name;
  std::vector<std::string> arguments;
};

class FaultSweep {
 public:
  FaultSweep(const testsupport::ScratchDirectory& scratch) : scratch_(scratch) {}

  // Runs `command` with the fault `fault` ("" for none), every io_uring set-up refused with
  // `ringError` unless it is 0; `counts` (when given) gets the calls.
  Answer Run(const Command& command, const std::string& fault, int ringError, Counts* counts = nullptr) {
    const fs::path out = scratch_.Root() / "out";
    std::vector<std::string> arguments;
    for (const std::string& argument : command.arguments)
      arguments.push_back(argument == "OUT" ? out.string() : argument);
    const std::string countsPath = (scratch_.Root() / "counts").string();
    CliOptions options;
    options.inChild = [&] {
      ::setenv("LD_PRELOAD", QUARRIX_FAULT_SHIM, 1);
      // A sanitized program would refuse a library loaded ahead of its run-time.
      ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
      ::setenv("QUARRIX_FAULT", fault.c_str(), 1);
      if (ringError != 0) ::setenv("QUARRIX_FAULT_RING", std::to_string(ringError).c_str(), 1);
      if (counts) ::setenv("QUARRIX_FAULT_COUNTS", countsPath.c_str(), 1);
    };
    const CliRun run = testsupport::RunQuarrix(arguments, options);
    Answer answer{run.exitCode, run.out, run.err, {}, false};
    std::error_code code;
    if (fs::exists(out, code)) answer.files = FilesBelow(out);
    answer.partLeft = PartFileBelow(scratch_.Root());
    fs::remove_all(out, code);
    if (counts) {
      std::ifstream in(countsPath);
      std::string kind;
      long calls = 0;
      while (in >> kind >> calls) counts->calls[kind] = calls;
    }
    return answer;
  }

 private:
  const testsupport::ScratchDirectory& scratch_;
};

// `err` without its one line (if any) saying that the pack was not written.
std::string WithoutPackWarning(const std::string& err) {
  const std::size_t at = err.find(": the pack was not written: ");
  if (at == std::string::npos) return err;
  const std::size_t begin = err.rfind('\n', at);
  const std::size_t end = err.find('\n', at);
  return err.substr(0, begin == std::string::npos ? 0 : begin + 1) +
         (end == std::string::npos ? "" : err.substr(end + 1));
}

// Whether `answer` is the whole answer `whole` gave, or an exit 2 with a line that names a file
// or folder ('/...') and the reason the fault gave. Empty when it is; else what is wrong. A fault
// that hit the pack's temporary file (opened as every file is) costs the pack alone: the answer
// is whole, with one line saying that the pack was not written.
std::string Judge(const Answer& whole, const Answer& answer, int error) {
  if (answer.partLeft) return "a .part file was left";
  if (answer.exitCode == whole.exitCode && answer.out == whole.out && answer.files == whole.files &&
      WithoutPackWarning(answer.err) == whole.err)
    return "";
  if (answer.exitCode != 2) return "exit " + std::to_string(answer.exitCode) + " with another answer: " + answer.err;
  std::istringstream lines(answer.err);
  const std::string reason = std::strerror(error);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("'/") != std::string::npos && line.find(reason) != std::string::npos) return "";
  }
  return "exit 2 without a line naming what failed: " + answer.err;
}

// Runs quarrix; a run that hangs is killed after `seconds`, so that it fails instead of hanging.
// `program` is the quarrix program to run: the one built beside the tests unless a test needs a
// copy of it elsewhere.
CliRun RunWithin(const std::vector<std::string>& arguments, unsigned seconds, std::function<void()> inChild = {},
                 const std::string& program = QUARRIX_CLI_PATH) {
  CliOptions options;
  options.inChild = [seconds, inChild] {
    ::alarm(seconds);
    if (inChild) inChild();
  };
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return testsupport::RunProgram(argv, options);
}

int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// A FIFO, a device and an index larger than any can be, in the place of the index or of a message
// file: one line and exit 2 at once, never a hang or an abort.
TEST_F(CliFailureTest, OnlyRegularFilesAreRead) {
  const std::string fifo = scratch_.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = scratch_.Path("huge.dat");
  fs::copy_file(index_, huge);
  fs::resize_file(huge, 20 + 30 * 32765 + 1);
  struct Case {
    std::vector<std::string> arguments;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {{"folders", fifo}, "not a regular file"},
      {{"search", fifo, "--count", "text", "budget"}, "not a regular file"},
      {{"export", fifo, "--format", "mbox", "--out", scratch_.Path("x.mbox")}, "not a regular file"},
      {{"show", fifo, "0"}, "not a regular file"},
      {{"folders", "/dev/zero"}, "not a regular file"},
      {{"search", "/dev/zero", "text", "budget"}, "not a regular file"},
      {{"show", "/dev/zero", "0"}, "not a regular file"},
      {{"folders", huge}, "larger than any cabinet index can be (982970 bytes"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunWithin(c.arguments, 10);
    EXPECT_EQ(run.exitCode, 2) << c.arguments[0] << " " << c.arguments[1];
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(scratch_.Path("x.mbox")));
}

// A folder directory that is a link to /proc: its files are regular to stat, but some would block
// or refuse; the run ends, with a line for each that cannot be read, and the other folders' rows.
TEST_F(CliFailureTest, AFolderDirectoryLinkedToProcEndsTheRun) {
  fs::remove_all(scratch_.Root() / "CAB" / "RECIPES");
  fs::create_directory_symlink("/proc", scratch_.Root() / "CAB" / "RECIPES");
  const CliRun whole = testsupport::RunQuarrix({"search", index_, "--folder", "Club", "--count", "text", "budget"});
  const CliRun run = RunWithin({"search", index_, "--count", "text", "budget"}, 20);
  ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 2) << run.exitCode << run.err;
  EXPECT_GE(std::stoi(run.out), std::stoi(whole.out));
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);)
    EXPECT_EQ(line.rfind("quarrix search: cannot read '" + scratch_.Path("CAB/RECIPES") + "/", 0), 0u) << line;
}

// --folder '' is an error that names it, before anything is read or written; so is a name no
// folder has.
TEST_F(CliFailureTest, AnEmptyFolderNameOrOneNoFolderHasIsAnError) {
  const std::string out = scratch_.Path("x.jsonl");
  for (const std::vector<std::string>& arguments : {
           std::vector<std::string>{"search", index_, "--folder", "", "--folder", "Club", "text", "budget"},
           std::vector<std::string>{"export", index_, "--folder", "", "--format", "jsonl", "--out", out},
           std::vector<std::string>{"search", index_, "--folder", "Nowhere", "text", "budget"},
           std::vector<std::string>{"export", index_, "--folder", "Nowhere", "--format", "jsonl", "--out", out},
       }) {
    const CliRun run = testsupport::RunQuarrix(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments[3];
    EXPECT_EQ(run.out, "");
    const bool empty = arguments[3].empty();
    EXPECT_EQ(
        run.err.rfind(
            "quarrix " + arguments[0] + (empty ? ": --folder '' names no folder" : ": no folder named 'Nowhere'"), 0),
        0u)
        << run.err;
    EXPECT_FALSE(fs::exists(out));
  }
}

// A message file of 3 GiB (sparse) whose layout ends early is read as far as the layout needs:
// the run finds its text and exits 0, and no run takes a tenth of the file's size in memory.
TEST_F(CliFailureTest, AThreeGibMessageFileIsReadAsFarAsItsLayoutNeeds) {
  fixtures::Message message;
  message.recordType = 6;
  message.subject = "Large";
  message.authorName = "Ann";
  message.text = "a needle in the head";
  const std::string path = scratch_.Write("CAB/NEWS/LARGE.MSG", fixtures::MessageFileBytes(message));
  fs::resize_file(path, std::uintmax_t{3} << 30);
  for (const char* threads : {"1", "4"}) {
    const CliRun run = RunWithin({"search", index_, "--threads", threads, "text", "needle"}, 60);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("LARGE.MSG"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
  // The largest resident size of the programs this test ran (each test runs in a process of its
  // own), in KiB.
  rusage children;
  ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &children), 0);
  EXPECT_LT(children.ru_maxrss, 300 * 1024);
}

// A folder its user cannot list (the test runs as root: the program runs as "nobody"): one line
// naming the directory and the reason, the other folders' messages, exit 2, and the export's
// closing line counts it.
TEST_F(CliFailureTest, AFolderThatCannotBeListedIsNamedAndTheRunExits2) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  const fs::path outDirectory = scratch_.Root() / "out";
  fs::create_directories(outDirectory);
  fs::permissions(outDirectory, fs::perms::all);
  // The build folder may be one that only root can enter (a checkout in a mktemp -d folder):
  // "nobody" runs a copy of the program from the scratch directory instead.
  const std::string program = (scratch_.Root() / "quarrix").string();
  fs::copy_file(QUARRIX_CLI_PATH, program);
  for (fs::path at = scratch_.Root(); at != at.root_path(); at = at.parent_path())
    fs::permissions(at, fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
  for (const auto& entry : fs::recursive_directory_iterator(scratch_.Root()))
    fs::permissions(entry.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  const fs::path recipes = scratch_.Root() / "CAB" / "RECIPES";
  fs::permissions(recipes, fs::perms::none);
  const auto asNobody = [] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(126);
  };
  const std::string line = "cannot list the folder directory '" + recipes.string() + "': Permission denied";
  const CliRun search = RunWithin({"search", index_, "--count", "subject", "Mail"}, 20, asNobody, program);
  EXPECT_EQ(search.exitCode, 2);
  EXPECT_EQ(search.out, "13\n") << "the mails of Club (6), News (6) and the basket (1)";
  EXPECT_NE(search.err.find("quarrix search: " + line), std::string::npos) << search.err;
  const std::string out = (outDirectory / "x.jsonl").string();
  const CliRun run = RunWithin({"export", index_, "--format", "jsonl", "--out", out}, 20, asNobody, program);
  fs::permissions(recipes, fs::perms::owner_all);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("quarrix export: " + line), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("1 folder not listed whole"), std::string::npos) << run.err;
  EXPECT_EQ(LineCount(testsupport::ReadFile(out)), 16) << "13 mails and the thread's 3 messages";
}

// Few descriptors and many threads: no more threads are started than the descriptors allow, and
// the count is the whole count, without a word.
TEST_F(CliFailureTest, FewDescriptorsAndManyThreadsGiveTheWholeCount) {
  const CliRun whole = testsupport::RunQuarrix({"search", index_, "--threads", "1", "--count", "text", "budget"});
  ASSERT_EQ(whole.exitCode, 0);
  for (const auto& [descriptors, threads] : {std::pair<int, const char*>{24, "15"}, {64, "1024"}, {1024, "1024"}}) {
    const CliRun run = RunWithin({"search", index_, "--threads", threads, "--count", "text", "budget"}, 30,
                                 [limit = rlimit{static_cast<rlim_t>(descriptors), static_cast<rlim_t>(descriptors)}] {
                                   ::setrlimit(RLIMIT_NOFILE, &limit);
                                 });
    EXPECT_EQ(run.exitCode, 0) << descriptors << " " << threads << ": " << run.err;
    EXPECT_EQ(run.out, whole.out) << descriptors << " " << threads;
    EXPECT_EQ(run.err, "");
  }
}

// Lines that begin a message of an mbox.
int MboxMessages(const std::string& bytes) {
  int count = bytes.compare(0, 5, "From ") == 0 ? 1 : 0;
  for (std::size_t at = bytes.find("\nFrom "); at != std::string::npos; at = bytes.find("\nFrom ", at + 1)) ++count;
  return count;
}

// SIGTERM, SIGINT and SIGHUP in the middle of an export: nothing is left beside the output for
// the single-file formats; what is finished stays and its number is said (the eml files written,
// the mailboxes of --per-folder finished, the messages sent to the standard output); exit 128 +
// the signal. A temporary file a killed export left is removed by the next export to that name.
TEST_F(CliFailureTest, ASignalDuringAnExportLeavesNothingBehind) {
  for (int i = 0; i < 3000; ++i) Mail("NEWS/MORE" + std::to_string(i) + ".MSG", i % 40);
  const fs::path out = scratch_.Root() / "out";
  int stopped = 0;
  struct Case {
    const char* format;
    const char* name;  // of the output under `out`; "-": the standard output, into the file "sent"
    int signal;
  };
  for (const Case& c : {Case{"mbox", "x.mbox", SIGTERM}, Case{"csv", "x.csv", SIGINT}, Case{"eml", "x.eml", SIGHUP},
                        Case{"eml", "x.eml", SIGTERM}, Case{"mbox", "boxes", SIGINT}, Case{"mbox", "-", SIGTERM}}) {
    const std::string format = c.format;
    const bool perFolder = std::string(c.name) == "boxes";
    const bool sent = std::string(c.name) == "-";
    const std::string label = format + " " + c.name;
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string target = sent ? "-" : (out / c.name).string();
    const std::string sentPath = (scratch_.Root() / "sent").string();
    int errorPipe[2];
    ASSERT_EQ(::pipe(errorPipe), 0);
    dosfs::OwnedDescriptor errorReader(errorPipe[0]);
    dosfs::OwnedDescriptor errorWriter(errorPipe[1]);
    dosfs::OwnedDescriptor sentFile(::open(sentPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    ASSERT_TRUE(sentFile);
    const std::string& cache = testsupport::TestCacheDirectory();  // not the user's own cache
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(errorWriter.Get(), STDERR_FILENO);
      if (sent) ::dup2(sentFile.Get(), STDOUT_FILENO);
      errorReader.Close();
      ::setenv("QUARRIX_CACHE_DIR", cache.c_str(), 1);
      ::execl(QUARRIX_CLI_PATH, "quarrix", "export", index_.c_str(), "--threads", "2", "--format", c.format, "--out",
              target.c_str(), perFolder ? "--per-folder" : static_cast<char*>(nullptr), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    errorWriter.Close();
    sentFile.Close();
    // Signalled once it writes: its output directory holds a file (the temporary one, or the first
    // .eml), which it makes after it has begun to catch the signals; the first folder's mailbox
    // is finished; or the standard output has had its first bytes.
    const auto writing = [&] {
      if (sent) return fs::file_size(sentPath) > 0;
      const auto files = FilesBelow(out);
      return std::any_of(files.begin(), files.end(), [perFolder](const auto& file) {
        return !perFolder || file.first.find(".part") == std::string::npos;
      });
    };
    for (int waited = 0; waited < 500 && !writing(); ++waited) ::usleep(10000);
    ::kill(child, c.signal);
    std::string err;
    char buffer[4096];
    for (ssize_t got; (got = ::read(errorReader.Get(), buffer, sizeof buffer)) > 0;) err.append(buffer, got);
    errorReader.Close();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << label << ": ended by a signal, not by its own exit";
    if (WEXITSTATUS(status) == 0) continue;  // it finished before the signal: nothing to see
    ++stopped;
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << label << ": " << err;
    EXPECT_FALSE(PartFileBelow(out)) << label;
    const std::string name = c.signal == SIGTERM ? "SIGTERM" : c.signal == SIGINT ? "SIGINT" : "SIGHUP";
    if (format == "eml") {
      const auto files = FilesBelow(target);
      EXPECT_NE(err.find("stopped by " + name + "; " + std::to_string(files.size()) + " message"), std::string::npos)
          << err;
    } else if (perFolder) {
      int messages = 0;
      const auto files = FilesBelow(target);
      for (const auto& [file, bytes] : files) messages += MboxMessages(bytes);
      EXPECT_GE(files.size(), 1u) << label;
      EXPECT_NE(err.find("stopped by " + name + "; " + std::to_string(messages) + " messages in the " +
                         std::to_string(files.size()) + " finished mailbox"),
                std::string::npos)
          << err;
    } else if (sent) {
      const int messages = MboxMessages(testsupport::ReadFile(sentPath));
      EXPECT_GT(messages, 0) << label;
      EXPECT_NE(err.find("stopped by " + name + "; " + std::to_string(messages) +
                         " messages written to the standard output are kept"),
                std::string::npos)
          << err;
    } else {
      EXPECT_FALSE(fs::exists(target)) << label;
      EXPECT_NE(err.find("nothing is written to '" + target + "'"), std::string::npos) << err;
    }
  }
  EXPECT_GT(stopped, 0) << "every export ended before its signal";
  // A killed export's temporary file goes with the next export to that name.
  const fs::path stale = scratch_.Write("out/.y.csv.part999999", "left by a killed export");
  const CliRun run = testsupport::RunQuarrix({"export", index_, "--format", "csv", "--out", (out / "y.csv").string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(PartFileBelow(out));
}

class FaultSweepTest : public CliFailureTest, public testing::WithParamInterface<Command> {};

// For search, --count and every export format, on one thread and on four, with the ring set up
// and refused: the N-th open, listing (opendir) and read failed with EACCES, EMFILE, ENOMEM and
// EIO and the N-th readdir with EIO, for every N the run makes, every ring set-up refused with each, and reads 7 bytes
// at a time. The figures of the sweep are printed (and kept as the test's property "figures").
TEST_P(FaultSweepTest, EveryInjectedFaultGivesTheWholeAnswerOrExit2WithALineNamingIt) {
  std::vector<std::string> arguments;
  for (const std::string& argument : GetParam().arguments) arguments.push_back(argument == "INDEX" ? index_ : argument);
  const Command base{GetParam().name, arguments};
  const std::vector<std::pair<const char*, int>> errors = {
      {"EACCES", EACCES}, {"EMFILE", EMFILE}, {"ENOMEM", ENOMEM}, {"EIO", EIO}};
  FaultSweep sweep(scratch_);
  // kind/errno -> runs, whole answers, exits 2 with the line
  std::map<std::string, std::array<long, 3>> figures;
  int faults = 0;
  {
    for (const char* threads : {"1", "4"}) {
      // The ring set up (files read ahead in batches: only the folders' and the index's opens
      // go through the C library) and refused (every file opened and read on its own).
      for (const bool ring : {true, false}) {
        Command command = base;
        command.arguments.insert(command.arguments.end(), {"--threads", threads});
        const int noRing = ring ? 0 : ENOSYS;
        Counts counts;
        const Answer whole = sweep.Run(command, "", noRing, &counts);
        ASSERT_TRUE(whole.exitCode == 0) << command.name << ": " << whole.err;
        const std::string label = command.name + " --threads " + threads + (ring ? "" : " (no ring)");
        for (const auto& [errorName, error] : errors) {
          if (ring) {
            // Every ring refused with this error: the files are read one by one, all of them.
            const Answer answer = sweep.Run(command, "", error);
            EXPECT_EQ(Judge(whole, answer, error), "") << label << ", ring " << errorName;
            EXPECT_EQ(answer.out, whole.out) << label << ", ring " << errorName;
            EXPECT_EQ(answer.files, whole.files) << label << ", ring " << errorName;
            auto& ringFigures = figures[std::string("ring ") + errorName];
            ++ringFigures[0];
            ringFigures[answer.exitCode == whole.exitCode && answer.out == whole.out ? 1 : 2]++;
          }
          if (ring) continue;  // the plain calls are swept where every file makes them
          for (const char* kind : {"open", "list", "readdir", "read"}) {
            // A listing that fails midway is an I/O error (its opendir is swept with all four).
            if (std::string(kind) == "readdir" && error != EIO) continue;
            for (long n = 1; n <= counts.calls[kind]; ++n) {
              const Answer answer =
                  sweep.Run(command, std::string(kind) + ":" + std::to_string(n) + ":" + std::to_string(error), noRing);
              ++faults;
              const std::string verdict = Judge(whole, answer, error);
              EXPECT_EQ(verdict, "") << label << ", " << kind << " " << n << " " << errorName;
              auto& kindFigures = figures[std::string(kind) + " " + errorName];
              ++kindFigures[0];
              if (verdict.empty()) ++kindFigures[answer.exitCode == whole.exitCode && answer.out == whole.out ? 1 : 2];
              // Short of descriptors, the open and the listing wait for one: nothing is missed.
              if (error == EMFILE && (std::string(kind) == "open" || std::string(kind) == "list")) {
                EXPECT_EQ(answer.exitCode, whole.exitCode) << label << ", " << kind << " " << n << ": " << answer.err;
              }
            }
          }
        }
        // Reads that come 7 bytes at a time are no end of file: the answer is the same.
        const Answer shortReads = sweep.Run(command, "short:1:0", noRing);
        EXPECT_EQ(shortReads.exitCode, whole.exitCode) << label << ", short reads: " << shortReads.err;
        EXPECT_EQ(shortReads.out, whole.out) << label << ", short reads";
        EXPECT_EQ(shortReads.files, whole.files) << label << ", short reads";
      }
    }
  }
  std::ostringstream table;
  table << GetParam().name << ": " << faults << " faults injected (open/list/readdir/read, every N of each run)\n";
  for (const auto& [what, f] : figures)
    table << what << ": " << f[0] << " runs, " << f[1] << " whole answers, " << f[2] << " exits 2 naming it\n";
  std::cout << table.str();
  RecordProperty("figures", table.str());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FaultSweepTest,
    testing::Values(Command{"search", {"search", "INDEX", "text", "budget"}},
                    Command{"count", {"search", "INDEX", "--count", "text", "budget"}},
                    Command{"mbox", {"export", "INDEX", "--format", "mbox", "--out", "OUT"}},
                    Command{"eml", {"export", "INDEX", "--format", "eml", "--out", "OUT"}},
                    Command{"csv", {"export", "INDEX", "--format", "csv", "--out", "OUT"}},
                    Command{"jsonl", {"export", "INDEX", "text", "budget", "--format", "jsonl", "--out", "OUT"}}),
    [](const testing::TestParamInfo<Command>& info) { return info.param.name; });

}  // namespace
