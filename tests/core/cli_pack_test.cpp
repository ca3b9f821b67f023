// The command line through the pack: the same bytes with and without it, the cache directory's
// rules, --no-cache and `quarrix cache`.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/test_support.h"

namespace {

using testsupport::CliOptions;
using testsupport::CliRun;
using testsupport::Lines;

std::size_t FilesIn(const std::string& directory) {
  std::error_code error;
  std::size_t count = 0;
  for (auto it = std::filesystem::directory_iterator(directory, error); !error && it != std::filesystem::end(it); ++it)
    ++count;
  return count;
}

// The bytes the file system holds for the one file in `directory` beyond its size: the blocks
// reserved ahead of the writes and not given back.
std::uint64_t HeldBeyondSize(const std::string& directory) {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    struct stat info;
    if (::stat(entry.path().c_str(), &info) != 0) return UINT64_MAX;
    const std::uint64_t held = static_cast<std::uint64_t>(info.st_blocks) * 512;
    return held > static_cast<std::uint64_t>(info.st_size) ? held - static_cast<std::uint64_t>(info.st_size) : 0;
  }
  return UINT64_MAX;
}

class CliPackTest : public testing::Test {
 protected:
  void SetUp() override {
    const CliRun made = testsupport::RunProgram({QUARRIX_DEMO_MAKER, scratch_.Path("demo")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // A pack is written only of files last changed a moment before the search.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
  }

  CliRun Quarrix(std::vector<std::string> arguments, std::vector<std::string> environment = {}) const {
    CliOptions options;
    options.environment = std::move(environment);
    options.environment.push_back("QUARRIX_CACHE_DIR=" + cache_);
    return testsupport::RunQuarrix(arguments, options);
  }

  testsupport::ScratchDirectory scratch_;
  const std::string index_ = scratch_.Path("demo/CAB/cabinet.dat");
  const std::string cache_ = scratch_.Path("cache");
};

// The queries of the search tests, on the demo cabinet (every record type, threads, baskets):
// the case rule, whole words, Windows-1252 letters, NOT, the joins, every field, the sentinel,
// patterns of one and two characters; rows, counts, paths and JSON; one thread and several.
TEST_F(CliPackTest, TheSameBytesWithAndWithoutThePack) {
  const std::vector<std::vector<std::string>> queries = {
      {"text", "the"},
      {"--case", "text", "The"},
      {"--whole-words", "text", "club"},
      {"text", "caf\xC3\xA9"},
      {"--case", "text", "CAF\xC3\x89"},
      {"--not", "text", "e"},
      {"subject", "meeting"},
      {"subject", "news", "or", "author-name", "dora"},
      {"subject", "e", "and", "--not", "recipient-name", "sam"},
      {"text", "a", "not", "author-address", "hollis"},
      {"author-address", "mhollis"},
      {"recipient-address", "samcarver"},
      {"text", "error"},
      {"--whole-words", "text", "to"},
  };
  const std::vector<std::vector<std::string>> outputs = {{}, {"--count"}, {"--files-with-matches"}, {"--json"}};
  for (const std::vector<std::string>& query : queries) {
    for (const std::vector<std::string>& output : outputs) {
      for (const char* threads : {"1", "4"}) {
        std::vector<std::string> arguments = {"search", "--raw", index_, "--threads", threads};
        arguments.insert(arguments.end(), output.begin(), output.end());
        arguments.insert(arguments.end(), query.begin(), query.end());
        std::vector<std::string> scan = arguments;
        scan.push_back("--no-cache");
        const CliRun expected = Quarrix(scan);
        for (const char* pass : {"writing the pack", "from the pack"}) {
          const CliRun run = Quarrix(arguments);
          EXPECT_EQ(run.out, expected.out) << pass << ": " << testing::PrintToString(arguments);
          EXPECT_EQ(run.exitCode, expected.exitCode) << pass;
          EXPECT_EQ(run.err, "") << pass;
        }
      }
    }
  }
  EXPECT_EQ(FilesIn(cache_), 1u);
  // The export of every message takes its fields from the pack.
  for (const char* format : {"jsonl", "mbox"}) {
    const std::string scanned = scratch_.Path(std::string("scan.") + format);
    const std::string packed = scratch_.Path(std::string("pack.") + format);
    ASSERT_EQ(Quarrix({"export", index_, "--no-cache", "--format", format, "--out", scanned}).exitCode, 0);
    ASSERT_EQ(Quarrix({"export", index_, "--format", format, "--out", packed}).exitCode, 0);
    EXPECT_EQ(testsupport::ReadFile(packed), testsupport::ReadFile(scanned)) << format;
    EXPECT_GT(testsupport::ReadFile(scanned).size(), 1000u);
  }
}

TEST_F(CliPackTest, NoCacheTouchesNoCache) {
  const CliRun scan = Quarrix({"search", index_, "--no-cache", "text", "the"});
  EXPECT_EQ(scan.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(cache_));
  const CliRun off = Quarrix({"search", index_, "text", "the"}, {"QUARRIX_CACHE=off"});
  EXPECT_EQ(off.out, scan.out);
  EXPECT_FALSE(std::filesystem::exists(cache_));
  // The usual place, when nothing names another: $XDG_CACHE_HOME/quarrix, else ~/.cache/quarrix.
  const std::string home = scratch_.Path("home");
  CliOptions options;
  options.environment = {"QUARRIX_CACHE_DIR", "XDG_CACHE_HOME", "HOME=" + home};
  EXPECT_EQ(testsupport::RunQuarrix({"search", index_, "text", "the"}, options).out, scan.out);
  EXPECT_EQ(FilesIn(home + "/.cache/quarrix"), 1u);
  options.environment = {"QUARRIX_CACHE_DIR", "XDG_CACHE_HOME=" + scratch_.Path("xdg"), "HOME=" + home};
  EXPECT_EQ(testsupport::RunQuarrix({"search", index_, "text", "the"}, options).out, scan.out);
  EXPECT_EQ(FilesIn(scratch_.Path("xdg/quarrix")), 1u);
}

// A cache directory that cannot take the pack is one line of warning; the rows are the scan's.
TEST_F(CliPackTest, ACacheThatCannotBeWrittenIsOneWarning) {
  const std::string expected = Quarrix({"search", "--raw", index_, "--no-cache", "text", "the"}).out;
  scratch_.Write("a-file", "not a directory");
  struct Case {
    const char* what;
    std::vector<std::string> command;  // the search, perhaps inside a shell
    std::string warning;               // the start of the one line on standard error
    std::string directory;             // where nothing may be left
  } cases[] = {
      {"in the cabinet",
       {QUARRIX_CLI_PATH, "search", "--raw", index_, "--cache-dir", scratch_.Path("demo/CAB/FOLDER01.ABC"), "text",
        "the"},
       "quarrix search: the cache directory '" + scratch_.Path("demo/CAB/FOLDER01.ABC") + "' lies in or beside",
       scratch_.Path("demo/CAB/FOLDER01.ABC")},
      {"beside the cabinet",
       {QUARRIX_CLI_PATH, "search", "--raw", index_, "--cache-dir", scratch_.Path("demo"), "text", "the"},
       "quarrix search: the cache directory '" + scratch_.Path("demo") + "' lies in or beside",
       scratch_.Path("demo")},
      {"below a file",
       {QUARRIX_CLI_PATH, "search", "--raw", index_, "--cache-dir", scratch_.Path("a-file/cache"), "text", "the"},
       "quarrix search: the pack was not written: cannot make the directory",
       ""},
      // The file size limit (between the size of the rows and of the pack) fails the writes as a
      // full disk does.
      {"full",
       {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 12; exec \"$0\" \"$@\"", QUARRIX_CLI_PATH, "search", "--raw", index_,
        "--cache-dir", cache_, "text", "the"},
       "quarrix search: the pack was not written: cannot write",
       cache_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = c.directory.empty() ? 0 : FilesIn(c.directory);
    const CliRun run = testsupport::RunProgram(c.command);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, expected);
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind(c.warning, 0), 0u) << run.err;
    if (!c.directory.empty()) {
      EXPECT_EQ(FilesIn(c.directory), before) << "something was left behind";
    }
  }
}

// A write of the pack that fails, wherever it comes (the first, one of a worker's records, the
// header written last), is one line of warning and leaves nothing in the cache; a file system
// that refuses to reserve blocks ahead only writes the pack without them. A pack written holds
// no blocks beyond its end.
TEST_F(CliPackTest, AFailedWriteOfThePackIsOneWarningAndLeavesNothing) {
  const std::vector<std::string> search = {"search", "--raw", index_, "--threads", "3", "text", "the"};
  const std::string expected = Quarrix({"search", "--raw", index_, "--no-cache", "text", "the"}).out;
  const std::string counts = scratch_.Path("counts");
  const std::vector<std::string> shim = {"LD_PRELOAD=" QUARRIX_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0"};
  std::vector<std::string> counting = shim;
  counting.push_back("QUARRIX_FAULT_COUNTS=" + counts);
  ASSERT_EQ(Quarrix(search, counting).exitCode, 0);
  long writes = 0;
  const std::string counted = testsupport::ReadFile(counts);
  const std::size_t at = counted.find("write ");
  ASSERT_NE(at, std::string::npos) << counted;
  writes = std::stol(counted.substr(at + 6));
  // The header, the records of the chunks and the manifests of the folders, the table, the header.
  ASSERT_GT(writes, 14 + 3) << counted;
  struct Case {
    const char* what;
    std::string fault;
    bool written;  // the pack is written all the same
  } cases[] = {
      {"no fault", "", true},
      {"the first write", "write:1:28", false},
      {"a write midway", "write:" + std::to_string(writes / 2) + ":28", false},
      {"the header, written last", "write:" + std::to_string(writes) + ":28", false},
      {"a size limit", "write:2:27", false},
      {"no room to reserve", "reserve:1:28", true},
      {"no reserving on this file system", "reserve:1:95", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(cache_);
    std::vector<std::string> environment = shim;
    environment.push_back("QUARRIX_FAULT=" + c.fault);
    const CliRun run = Quarrix(search, environment);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, expected);
    if (c.written) {
      EXPECT_EQ(run.err, "");
      ASSERT_EQ(FilesIn(cache_), 1u);
      EXPECT_LT(HeldBeyondSize(cache_), std::uint64_t{1} << 20);
      EXPECT_EQ(Lines(Quarrix({"cache", "status", index_}).out).back(), "  folders: 14 fresh, 0 stale");
    } else {
      ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
      EXPECT_EQ(run.err.rfind("quarrix search: the pack was not written: cannot write", 0), 0u) << run.err;
      EXPECT_EQ(FilesIn(cache_), 0u) << "something was left behind";
    }
  }
}

TEST_F(CliPackTest, CacheStatusAndClear) {
  EXPECT_EQ(Quarrix({"cache", "status"}).out, "no pack in " + cache_ + "\n");
  ASSERT_EQ(Quarrix({"search", index_, "text", "the"}).exitCode, 0);
  CliRun status = Quarrix({"cache", "status", index_});
  EXPECT_EQ(status.exitCode, 0);
  std::vector<std::string> lines = Lines(status.out);
  ASSERT_EQ(lines.size(), 3u) << status.out;
  EXPECT_EQ(lines[0], index_);
  EXPECT_EQ(lines[1].rfind("  pack " + cache_ + "/", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "  folders: 14 fresh, 0 stale");
  scratch_.Write("demo/CAB/NEWS/NEW.MSG", "a new file");
  lines = Lines(Quarrix({"cache", "status"}).out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "  folders: 13 fresh, 1 stale");
  scratch_.Write("cache/left.pack.1.tmp", "a run cut short");
  EXPECT_EQ(Quarrix({"cache", "clear", scratch_.Path("demo/other.dat")}).exitCode, 0);
  EXPECT_EQ(FilesIn(cache_), 2u);
  EXPECT_EQ(Quarrix({"cache", "clear"}).exitCode, 0);
  EXPECT_EQ(FilesIn(cache_), 0u);
  EXPECT_EQ(Quarrix({"cache", "status"}).out, "no pack in " + cache_ + "\n");
  EXPECT_EQ(Quarrix({"cache", "bogus"}).exitCode, 2);
}

}  // namespace
