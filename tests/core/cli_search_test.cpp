// `quarrix search` end to end: the program built beside this test runs on a fixture cabinet.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dosfs/owned.h"
#include "tests/core/test_support.h"
#include "tools/cabinet_writer.h"

namespace {

using testsupport::CliRun;
using testsupport::Lines;

// Runs the built program's search command on a small cabinet and checks its exit code, standard
// output and standard error. SetUp writes the index and two messages into a scratch directory, and
// Search puts the command's name in front of a test's arguments and runs the program. Of the three
// folders, Club and News each hold one message with "budget" in its text, while the one between
// them in the index has no directory, so a run that ends early can be told from one that goes on.
// Exit 0 means something matched, 1 that nothing did, and 2 an error, even after rows were
// printed.
class CliSearchTest : public testing::Test {
 protected:
  void SetUp() override {
    // The first reference stands for the directory FOLDER01.ABC written below: the part after the
    // eighth character is the extension.
    index_ = scratch_.Write("CAB/cabinet.dat",
                            fixtures::CabinetIndexBytes({{"FOLDER01ABC", "Club"}, {"GONE", "Gone"}, {"NEWS", "News"}}));
    Mail("FOLDER01.ABC/M1.MSG", "Meeting in March", "Ann", "the -x option and the budget");
    Mail("NEWS/M1.MSG", "Village news", "Ruth", "budget news");
    // This makes the OUT basket's directory exist beside CAB. Its one file is no message, and a
    // search of the basket has to pass over it without an error.
    scratch_.Write("basket.out/OUT1.MSG", "not a message file");
  }

  void Mail(const std::string& relative, const std::string& subject, const std::string& author,
            const std::string& text) {
    fixtures::Message message;
    message.recordType = 5;
    // Day and month differ and both are at most 12, so the default 02/04/1996 and the American
    // 04/02/1996 are both possible dates, and only the order tells them apart.
    message.sent = {2, 4, 1996};
    message.subject = subject;
    message.authorName = author;
    message.text = text;
    scratch_.Write("CAB/" + relative, fixtures::MessageFileBytes(message));
  }

  // The arguments are taken by value, so putting the command's name in front leaves the caller's
  // list as it was.
  static CliRun Search(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "search");
    return testsupport::RunQuarrix(arguments);
  }

  testsupport::ScratchDirectory scratch_;
  std::string index_;
};

TEST_F(CliSearchTest, RowsOfTheNamedFoldersInTheOrderGiven) {
  // News is named twice but searched once, at its first place. The order asked for is the reverse
  // of the index's, so rows sorted by the index would fail here.
  CliRun run = Search({index_, "--folder", "News", "--folder", "Club", "--folder", "News", "text", "budget"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Lines(run.out),
            (std::vector<std::string>{
                "News\tRuth\tVillage news\t02/04/1996 (Snd)\t" + scratch_.Path("CAB/NEWS/M1.MSG") + "\t0",
                "Club\tAnn\tMeeting in March\t02/04/1996 (Snd)\t" + scratch_.Path("CAB/FOLDER01.ABC/M1.MSG") + "\t0",
            }));
  EXPECT_EQ(run.err, "");
}

TEST_F(CliSearchTest, AmericanDatesAndOptionsOfATerm) {
  // The argument after a field name is the pattern even when it starts with a dash: "-x" is looked
  // for in Club's text, not read as an option.
  CliRun run = Search({index_, "--american", "--folder", "Club", "--case", "--whole-words", "text", "-x"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(Lines(run.out).size(), 1u);
  EXPECT_NE(run.out.find("\t04/02/1996 (Snd)\t"), std::string::npos);
  // The text has "budget" in small letters, so --case leaves no match. Below, --not turns the term
  // round, and Club's only message holds the word, so again nothing is left.
  EXPECT_EQ(Search({index_, "--folder", "Club", "--case", "text", "BUDGET"}).exitCode, 1);
  EXPECT_EQ(Search({index_, "--folder", "Club", "--not", "text", "budget"}).exitCode, 1);
}

TEST_F(CliSearchTest, TwoTermsJoined) {
  EXPECT_EQ(Search({index_, "--folder", "Club", "--folder", "News", "subject", "village", "and", "author-name", "ruth"})
                .exitCode,
            0);
  // A "not" between two terms keeps what matches the first and not the second. "village" finds
  // only Ruth's message and the second term takes it away, hence exit 1.
  EXPECT_EQ(Search({index_, "--folder", "Club", "--folder", "News", "subject", "village", "not", "author-name", "ruth"})
                .exitCode,
            1);
  // Each side of "or" finds a different message: "march" the one in Club, "Ruth" the one in News.
  // The --case before the second term does not bind the first, whose "march" still meets "March".
  CliRun either = Search(
      {index_, "--folder", "Club", "--folder", "News", "subject", "march", "or", "--case", "author-name", "Ruth"});
  EXPECT_EQ(Lines(either.out).size(), 2u);
}

TEST_F(CliSearchTest, EveryFolderByDefaultStopsAtTheMissingDirectory) {
  // With four threads the output must be the same as with one, so a row from News, found or not by
  // another thread, may not appear after the failure.
  for (const char* threads : {"1", "4"}) {
    CliRun run = Search({index_, "--threads", threads, "text", "budget"});
    EXPECT_EQ(run.exitCode, 2);
    // Club is searched; Gone has no directory and ends the run before News.
    ASSERT_EQ(Lines(run.out).size(), 1u) << threads;
    // With position 0, rfind looks only at the start of the string, so a result of 0 means "starts
    // with".
    EXPECT_EQ(run.out.rfind("Club\t", 0), 0u);
    EXPECT_NE(run.err.find("GONE"), std::string::npos);
    EXPECT_EQ(Lines(run.err).size(), 1u);
  }
}

// A user in the directory above CAB gives the index as "CAB/cabinet.dat": the baskets beside
// CAB are found, and the rows carry whole paths, from every directory the path is given from.
TEST_F(CliSearchTest, ARelativeIndexPathReachesTheBaskets) {
  // The rows are compared as whole paths. The system reports a working directory with its symbolic
  // links resolved, so the expected root is resolved too.
  const std::filesystem::path root = std::filesystem::canonical(scratch_.Root());
  scratch_.Write("basket.out/OUT2.MSG", fixtures::MessageFileBytes([] {
                   fixtures::Message sent;
                   sent.recordType = 5;
                   sent.subject = "Sent budget";
                   sent.authorName = "Me";
                   sent.sent = {3, 4, 1996};
                   return sent;
                 }()));
  // Each pair is a working directory, relative to the root, and the index path as typed there. All
  // four pairs lead to the same index file; an empty "from" is the root itself.
  struct Case {
    const char* from;
    const char* index;
  } cases[] = {
      {"", "CAB/cabinet.dat"}, {"CAB", "cabinet.dat"}, {"CAB", "./cabinet.dat"}, {"basket.out", "../CAB/cabinet.dat"}};
  for (const Case& c : cases) {
    // The term looks at subjects only, so Club gives no row although its message has "budget" in
    // the text; the row comes from the OUT basket.
    CliRun run = testsupport::RunQuarrix({"search", c.index, "--folder", "Club", "--folder", "Basket - OUT", "--folder",
                                          "Basket - IN", "subject", "budget"},
                                         {(root / c.from).string(), ""});
    // basket.in does not exist: the run ends there, after the two rows.
    EXPECT_EQ(run.exitCode, 2) << c.index;
    EXPECT_EQ(Lines(run.out),
              (std::vector<std::string>{
                  "Basket - OUT\tMe\tSent budget\t03/04/1996 (Snd)\t" + (root / "basket.out/OUT2.MSG").string() + "\t0",
              }))
        << c.index;
    EXPECT_EQ(run.err,
              "quarrix search: cannot find the directory of the folder 'Basket - IN' (directory reference '¬"
              "basket.in'): '" +
                  (root / "basket.in").string() + "'\n")
        << c.index;
  }
}

// A folder that cannot be searched is named as the index gives it: its display name and its
// directory reference.
TEST_F(CliSearchTest, AFolderWithoutADirectoryIsNamedByItsRow) {
  const std::string strayIndex =
      scratch_.Write("STRAY/cabinet.dat", fixtures::CabinetIndexBytes({{"..", "Up"}, {"GONE", "Gone"}}));
  // The two references fail at different steps. ".." is refused as a name and no path is shown.
  // "GONE" is a proper name, so the message ends with the path tried, whose last dot stands before
  // an empty extension.
  struct Case {
    const char* folder;
    std::string err;
  } cases[] = {
      {"Up", "quarrix search: the folder 'Up' (directory reference '..') names no directory of this cabinet\n"},
      {"Gone", "quarrix search: cannot find the directory of the folder 'Gone' (directory reference 'GONE'): '" +
                   scratch_.Path("STRAY/GONE.") + "'\n"},
  };
  for (const Case& c : cases) {
    CliRun run = Search({strayIndex, "--folder", c.folder, "text", "x"});
    EXPECT_EQ(run.exitCode, 2) << c.folder;
    EXPECT_EQ(run.err, c.err);
  }
}

TEST_F(CliSearchTest, BasketRowsCanBeNamed) {
  // The baskets can be named although SetUp's list of folders has no row for them.
  CliRun run = Search({index_, "--folder", "Basket - OUT", "--folder", "Basket - IN", "subject", "x"});
  // basket.in does not exist: an error after the (empty) OUT basket.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  // Only a file that is not a message lies in this basket, so the result is "no match", not an
  // error.
  EXPECT_EQ(Search({index_, "--folder", "Basket - OUT", "subject", "x"}).exitCode, 1);
}

TEST_F(CliSearchTest, BadArgumentsGetTheUsageAndExitTwo) {
  // Besides missing parts, the list has values refused for their form: an empty pattern, one of
  // 149 characters, a thread count of zero, a count with a letter after the digit, a joining word
  // that is not known, and an argument left over after the second term. Each must fail before a
  // row is printed.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {index_},
      {index_, "text"},
      {index_, "body", "x"},
      {index_, "text", ""},
      {index_, "text", std::string(149, 'p')},
      {index_, "text", "x", "xor", "subject", "y"},
      {index_, "text", "x", "and"},
      {index_, "text", "x", "and", "subject", "y", "extra"},
      {index_, "--folder"},
      {index_, "--threads"},
      {index_, "--threads", "0", "text", "x"},
      {index_, "--threads", "2x", "text", "x"},
      {index_, "--frobnicate", "text", "x"},
      {"--not-an-index", "text", "x"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    CliRun run = Search(arguments);
    EXPECT_EQ(run.exitCode, 2) << testing::PrintToString(arguments);
    EXPECT_NE(run.err.find("usage: quarrix search"), std::string::npos) << testing::PrintToString(arguments);
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(CliSearchTest, AnUnknownOptionIsNamedAsOne) {
  // The unknown option stands in turn before the field, among a term's options, where a joining
  // word is due, and before the index. --case is a known option, but after the last term it has no
  // term to apply to, so its message differs.
  struct Case {
    std::vector<std::string> arguments;
    std::string said;
  } cases[] = {
      {{index_, "--bogus", "text", "x"}, "unknown option '--bogus'"},
      {{index_, "--folder", "Club", "--case", "--bogus", "text", "x"}, "unknown option '--bogus'"},
      {{index_, "text", "x", "--bogus", "subject", "y"}, "unknown option '--bogus'"},
      {{"--bogus", index_, "text", "x"}, "unknown option '--bogus'"},
      {{index_, "text", "x", "--case"}, "option '--case' out of place"},
      {{"--american"}, "missing INDEX"},
  };
  for (const Case& c : cases) {
    CliRun run = Search(c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.said;
    EXPECT_EQ(run.err.rfind("quarrix search: " + c.said + "\nusage: quarrix search", 0), 0u) << run.err;
  }
}

// With standard output on a full disk the run stops at the first row that cannot be written:
// one message, exit 2, and no folder after it is searched (News is never opened).
TEST_F(CliSearchTest, AFailedWriteStopsTheRun) {
  // Every one of the 400 messages matches, which gives Club enough rows that a buffer of a few
  // kilobytes overflows, and the failed write shows, while Club is still being searched.
  fixtures::Message thread;
  thread.subject = "Long thread";
  std::vector<fixtures::ThreadMessage> messages(400);
  for (fixtures::ThreadMessage& message : messages) message.text = "budget";
  scratch_.Write("CAB/FOLDER01.ABC/THREAD.MSG", fixtures::ThreadFileBytes(thread, messages));
  // One thread: nothing is read ahead of the row being written, so the stop is seen as no open
  // of the next folder. More threads read ahead, and end the same way.
  std::vector<std::string> arguments{"search", index_,      "--folder", "Club", "--folder",
                                     "News",   "--threads", "1",        "text", "budget"};
  // Returns whether the News directory, or a file in it, was opened during one run; the run's
  // result comes back through the second parameter. The watch has to be added before the program
  // starts, and its events wait in the queue until they are read after the run.
  auto newsOpenedBy = [&](const testsupport::CliOptions& options, CliRun& run) {
    // A new queue for each call keeps the opens of an earlier run out of the answer. Without
    // IN_NONBLOCK the read below would wait forever when News was not opened.
    const dosfs::OwnedDescriptor watch(::inotify_init1(IN_NONBLOCK));
    EXPECT_TRUE(watch);
    EXPECT_GE(::inotify_add_watch(watch.Get(), scratch_.Path("CAB/NEWS").c_str(), IN_OPEN), 0);
    run = testsupport::RunQuarrix(arguments, options);
    // The buffer must have room for a whole event with its file name, or the read fails: 16 bytes
    // and a name of up to 256 with its zero make 272.
    char events[4096];
    return ::read(watch.Get(), events, sizeof events) > 0;
  };
  CliRun run;
  // This run with a working output proves that the watch reports an open; without it, the "false"
  // expected next could come from a broken watch.
  ASSERT_TRUE(newsOpenedBy({}, run)) << "the watch sees a search of News";
  EXPECT_EQ(run.exitCode, 0);
  // The second option is the file that takes standard output. Writing to /dev/full fails with "no
  // space left on device".
  EXPECT_FALSE(newsOpenedBy({"", "/dev/full"}, run));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "quarrix search: cannot write the output\n");
  // Element 7 is the value after --threads. The returned bool is dropped because threads that read
  // ahead may have opened News by then.
  arguments[7] = "4";
  newsOpenedBy({"", "/dev/full"}, run);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "quarrix search: cannot write the output\n");
}

TEST_F(CliSearchTest, ErrorsOfTheCabinetExitTwo) {
  CliRun noIndex = Search({scratch_.Path("nowhere/cabinet.dat"), "text", "x"});
  EXPECT_EQ(noIndex.exitCode, 2);
  EXPECT_EQ(Lines(noIndex.err).size(), 1u);
  CliRun noFolder = Search({index_, "--folder", "Nonesuch", "text", "x"});
  EXPECT_EQ(noFolder.exitCode, 2);
  EXPECT_NE(noFolder.err.find("Nonesuch"), std::string::npos);
}

TEST_F(CliSearchTest, PatternIsTakenAsItStands) {
  // After a field name even --help is a pattern, and Club's text does not hold it, hence exit 1.
  // In the place of an option, before or after the index, it asks for the help.
  EXPECT_EQ(Search({index_, "--folder", "Club", "text", "--help"}).exitCode, 1);
  CliRun help = Search({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: quarrix search"), std::string::npos);
  EXPECT_EQ(Search({index_, "--help"}).exitCode, 0);
}

}  // namespace
