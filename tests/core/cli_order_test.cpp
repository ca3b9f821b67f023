// The order of the command line's output (--sort) against a directory whose listing order is
// not its names' order, and the dates --after and --before keep.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/dosfs/owned.h"
#include "tests/core/test_support.h"
#include "tools/cabinet_writer.h"

namespace {

using testsupport::CliRun;
using testsupport::Lines;

// The names of a directory in the order the file system lists them.
std::vector<std::string> ListingOrder(const std::string& directory) {
  std::vector<std::string> names;
  const dosfs::OwnedListing listing(opendir(directory.c_str()));
  if (!listing) return names;
  while (dirent* entry = readdir(listing.Get())) {
    if (entry->d_name[0] != '.') names.push_back(entry->d_name);
  }
  return names;
}

class CliOrderTest : public testing::Test {
 protected:
  void SetUp() override {
    // tmpfs lists a directory newest first: the files are written in their names' order, so
    // that the listing is the reverse there (and another order again, by its hashes, on ext4).
    if (dosfs::OwnedListing(opendir("/dev/shm"))) setenv("TMPDIR", "/dev/shm", 1);
    scratch_ = std::make_unique<testsupport::ScratchDirectory>();
    index_ = scratch_->Write("CAB/cabinet.dat", fixtures::CabinetIndexBytes({{"NEWS", "News"}, {"CLUB", "Club"}}));
    // Names, dates (received; 0: only sent): the date order is neither the names' nor the listing's.
    const struct {
      const char* name;
      fixtures::Date sent, received;
    } mails[] = {{"M8.MSG", {1, 1, 1996}, {}},  {"M7.MSG", {3, 5, 1996}, {4, 5, 1996}},
                 {"M6.MSG", {9, 2, 1996}, {}},  {"M5.MSG", {31, 3, 1996}, {2, 4, 1996}},
                 {"M4.MSG", {1, 4, 1996}, {}},  {"M3.MSG", {29, 2, 1996}, {1, 3, 1996}},
                 {"M2.MSG", {15, 1, 1996}, {}}, {"M1.MSG", {2, 4, 1996}, {}},
                 {"M0.MSG", {0, 0, 0}, {}}};
    for (auto mail = std::rbegin(mails); mail != std::rend(mails); ++mail) {
      fixtures::Message message;
      message.recordType = 5;
      message.sent = mail->sent;
      message.received = mail->received;
      message.subject = std::string("Mail ") + mail->name;
      message.authorName = "Ann";
      message.text = "news of the day";
      scratch_->Write(std::string("CAB/NEWS/") + mail->name, fixtures::MessageFileBytes(message));
    }
    fixtures::Message club;
    club.recordType = 5;
    club.sent = {1, 1, 1990};
    club.subject = "Club";
    club.text = "club news";
    scratch_->Write("CAB/CLUB/A.MSG", fixtures::MessageFileBytes(club));
    scratch_->Write("basket.in/.keep", "");
    scratch_->Write("basket.out/.keep", "");
  }

  // The file names of `paths`, one per line of a search's -l.
  static std::vector<std::string> Names(const std::string& out) {
    std::vector<std::string> names;
    for (const std::string& line : Lines(out)) names.push_back(line.substr(line.find_last_of('/') + 1));
    return names;
  }

  std::unique_ptr<testsupport::ScratchDirectory> scratch_;
  std::string index_;
};

TEST_F(CliOrderTest, EachSortGivesItsOrderWhateverTheThreads) {
  const std::vector<std::string> listed = ListingOrder(scratch_->Path("CAB/NEWS"));
  std::vector<std::string> byName = listed;
  std::sort(byName.begin(), byName.end());
  ASSERT_NE(listed, byName) << "the directory lists its files in their names' order: nothing to test";
  const std::vector<std::string> byDate = {"M0.MSG", "A.MSG",  "M8.MSG", "M2.MSG", "M6.MSG",
                                           "M3.MSG", "M4.MSG", "M1.MSG", "M5.MSG", "M7.MSG"};
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> order;
  } cases[] = {
      {{}, byName},
      {{"--sort", "path"}, byName},
      {{"--sort=none"}, listed},
      {{"--sort", "date"}, byDate},
  };
  for (const Case& c : cases) {
    for (const char* threads : {"1", "3"}) {
      std::vector<std::string> arguments{"search", index_, "--folder", "News", "-j", threads, "-l", "text", "news"};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      if (c.order == byDate) arguments.insert(arguments.begin() + 4, {"--folder", "Club"});
      const CliRun run = testsupport::RunQuarrix(arguments);
      EXPECT_EQ(run.exitCode, 0) << run.err;
      // By date the Club's older message comes before News's dated ones, though its folder was
      // named last; the message without a date comes first.
      std::vector<std::string> expected = c.order;
      if (c.order != byDate) expected.erase(std::remove(expected.begin(), expected.end(), "A.MSG"), expected.end());
      EXPECT_EQ(Names(run.out), expected) << testing::PrintToString(arguments);
    }
  }
}

TEST_F(CliOrderTest, TheExportKeepsTheOrderAsked) {
  for (const char* sort : {"path", "date"}) {
    const std::string out = scratch_->Path(std::string("export-") + sort + ".jsonl");
    const CliRun run = testsupport::RunQuarrix(
        {"export", index_, "--folder", "News", "--sort", sort, "-j", "4", "--format", "jsonl", "--out", out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> names;
    for (const std::string& line : Lines(testsupport::ReadFile(out))) {
      const std::size_t name = line.find("\"path\":\"") + 8;
      const std::string path = line.substr(name, line.find('"', name) - name);
      names.push_back(path.substr(path.find_last_of('/') + 1));
    }
    EXPECT_EQ(names, std::string(sort) == "path"
                         ? std::vector<std::string>({"M0.MSG", "M1.MSG", "M2.MSG", "M3.MSG", "M4.MSG", "M5.MSG",
                                                     "M6.MSG", "M7.MSG", "M8.MSG"})
                         : std::vector<std::string>({"M0.MSG", "M8.MSG", "M2.MSG", "M6.MSG", "M3.MSG", "M4.MSG",
                                                     "M1.MSG", "M5.MSG", "M7.MSG"}))
        << sort;
  }
}

// The bounds are days of the row's date (the receipt date when there is one), both included; a
// message without a date is kept by neither.
TEST_F(CliOrderTest, AfterAndBeforeKeepTheDaysBetweenThemIncluded) {
  struct Case {
    std::vector<std::string> bounds;
    std::vector<std::string> kept;  // by name
  } cases[] = {
      {{"--after", "1996-04-01"}, {"M1.MSG", "M4.MSG", "M5.MSG", "M7.MSG"}},
      {{"--after=1996-04-02"}, {"M1.MSG", "M5.MSG", "M7.MSG"}},
      // M5 was sent on 31 March and received on 2 April: its row shows 2 April.
      {{"--before", "1996-04-01"}, {"M2.MSG", "M3.MSG", "M4.MSG", "M6.MSG", "M8.MSG"}},
      {{"--after", "1996-02-29", "--before", "1996-03-01"}, {"M3.MSG"}},
      {{"--after", "1996-01-02", "--before", "1996-02-09"}, {"M2.MSG", "M6.MSG"}},
      {{"--after", "1996-05-05"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"search", index_, "--folder", "News", "-l", "text", "news"};
    arguments.insert(arguments.end(), c.bounds.begin(), c.bounds.end());
    const CliRun run = testsupport::RunQuarrix(arguments);
    EXPECT_EQ(run.exitCode, c.kept.empty() ? 1 : 0) << run.err;
    EXPECT_EQ(Names(run.out), c.kept) << testing::PrintToString(c.bounds);
  }
  const std::string out = scratch_->Path("april.csv");
  const CliRun exported = testsupport::RunQuarrix(
      {"export", index_, "--folder", "News", "--after", "1996-04-01", "--format", "csv", "--out", out});
  EXPECT_EQ(exported.exitCode, 0) << exported.err;
  EXPECT_EQ(Lines(testsupport::ReadFile(out)).size(), 1u + 4u) << "a header line and the four messages";
  for (const char* date : {"1996-02-30", "1996-4-01", "01/04/1996", "1996-04-01T00:00", ""}) {
    const CliRun bad = testsupport::RunQuarrix({"search", index_, "--before", date, "text", "news"});
    EXPECT_EQ(bad.exitCode, 2) << date;
    EXPECT_EQ(
        bad.err.rfind("quarrix search: --before needs a DATE as YYYY-MM-DD, not '" + std::string(date) + "'\n", 0), 0u)
        << bad.err;
  }
}

}  // namespace
