// A run does everything it says, or says what it could not do and exits 2: the command line
// under failing opens, listings, reads and rings (an LD_PRELOAD fault injector), odd files in
// the places of the index and of message files, a folder its user cannot list, too few
// descriptors, a signal in the middle of an export.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

// Whether `answer` is the whole answer `whole` gave, or an exit 2 with a line that names a file
// or folder ('/...') and the reason the fault gave. Empty when it is; else what is wrong.
std::string Judge(const Answer& whole, const Answer& answer, int error) {
  if (answer.partLeft) return "a .part file was left";
  if (answer.exitCode == whole.exitCode && answer.out == whole.out && answer.files == whole.files &&
      answer.err == whole.err)
    return "";
  if (answer.exitCode != 2) return "exit " + std::to_string(answer.exitCode) + " with another answer: " + answer.err;
  std::istringstream lines(answer.err);
  const std::string reason = std::strerror(error);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("'/") != std::string::npos && line.find(reason) != std::string::npos) return "";
  }
  return "exit 2 without a line naming what failed: " + answer.err;
}

class FaultSweepTest : public CliFailureTest, public testing::WithParamInterface<Command> {};

// For search, --count and every export format, on one thread and on four, with the ring set up
// and refused: the N-th open, listing, readdir and read failed with EACCES, EMFILE, ENOMEM and
// EIO for every N the run makes, every ring set-up refused with each, and reads 7 bytes at a
// time. The figures of the sweep are printed (and kept as the test's property "figures").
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
