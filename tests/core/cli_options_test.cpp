// The command line's options as the option table has them: long and short forms, values after
// "=" or joined, "--", NUL-terminated output, and the errors a user meets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/test_support.h"
#include "tools/cabinet_writer.h"

namespace {

using testsupport::CliRun;

// Each test gets a fresh scratch cabinet of two folders and three mails from SetUp, runs the real
// program on it through RunQuarrix, and compares exit code, standard output and standard error.
// The exit codes tell the outcomes apart: 0 for a search that found something, 1 for one that
// found nothing, 2 for a command line or file the program refuses. Messages are mostly checked
// with rfind(text, 0) == 0, which holds only when the output begins with that text, so what
// follows it may change freely.
class CliOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    index_ = scratch_.Write("CAB/cabinet.dat", fixtures::CabinetIndexBytes({{"CLUB", "Club"}, {"NEWS", "News"}}));
    // The words are chosen for the searches below: "year" is in the text of both Club mails, "new"
    // in the text of one mail of each folder. Changing them can leave a search without a match.
    Mail("CAB/CLUB/M1.MSG", "New year party", "new year at the club");
    Mail("CAB/CLUB/M2.MSG", "Budget", "the budget for next year");
    Mail("CAB/NEWS/N1.MSG", "Village news", "a new bench");
    // The baskets stand beside CAB and hold no mail, so what the searches find comes from the
    // folders alone; the .keep files are there to bring the directories into being.
    scratch_.Write("basket.in/.keep", "");
    scratch_.Write("basket.out/.keep", "");
  }

  // Author and date come from the shared helper, and the exact row expected in the NUL test
  // depends on them.
  void Mail(const std::string& relative, const std::string& subject, const std::string& text) {
    testsupport::WriteAnnsMessage(scratch_, relative, subject, text);
  }

  testsupport::ScratchDirectory scratch_;
  std::string index_;
};

TEST_F(CliOptionsTest, EverySpellingOfAnOptionDoesTheSame) {
  struct Case {
    std::vector<std::string> spelt, meant;
  } cases[] = {
      {{"search", index_, "--folder=Club", "text", "year"}, {"search", index_, "--folder", "Club", "text", "year"}},
      {{"search", index_, "-c", "text", "year"}, {"search", index_, "--count", "text", "year"}},
      {{"search", index_, "-l", "text", "new"}, {"search", index_, "--files-with-matches", "text", "new"}},
      {{"search", index_, "-j", "2", "text", "new"}, {"search", index_, "--threads", "2", "text", "new"}},
      {{"search", index_, "-j2", "text", "new"}, {"search", index_, "--threads=2", "text", "new"}},
      {{"search", index_, "-l0", "text", "new"}, {"search", index_, "--files-with-matches", "--null", "text", "new"}},
      {{"search", index_, "text", "new", "-c"}, {"search", "--count", index_, "text", "new"}},
      {{"search", "-h"}, {"search", "--help"}},
      {{"export", "-h"}, {"export", "--help"}},
      {{"-V"}, {"--version"}},
      {{"-h"}, {"--help"}},
  };
  for (const Case& c : cases) {
    const CliRun spelt = testsupport::RunQuarrix(c.spelt);
    const CliRun meant = testsupport::RunQuarrix(c.meant);
    EXPECT_EQ(spelt.exitCode, meant.exitCode) << testing::PrintToString(c.spelt);
    // Compared byte for byte, so the rows must also come in the same order in both runs, even with
    // two threads.
    EXPECT_EQ(spelt.out, meant.out) << testing::PrintToString(c.spelt);
    // Without this, two runs that both printed nothing would pass as equal.
    EXPECT_NE(meant.out, "") << testing::PrintToString(c.meant);
    EXPECT_EQ(spelt.err, "") << testing::PrintToString(c.spelt);
  }
}

// "--" lets an INDEX or PATH begin with "-"; a TERM's own words keep their place after it.
TEST_F(CliOptionsTest, TwoDashesEndTheOptions) {
  scratch_.Write("-odd/cabinet.dat", fixtures::CabinetIndexBytes({{"CLUB", "Club"}}));
  fixtures::Message message;
  message.recordType = 5;
  message.subject = "Odd";
  message.text = "Year end";
  scratch_.Write("-odd/CLUB/-M.MSG", fixtures::MessageFileBytes(message));
  // A path begins with "-" only when it is relative, so these runs need the scratch root to
  // resolve it.
  const testsupport::CliOptions inScratch{scratch_.Root().string(), ""};
  const CliRun found =
      testsupport::RunQuarrix({"search", "--count", "--", "-odd/cabinet.dat", "--case", "text", "Year"}, inScratch);
  EXPECT_EQ(found.exitCode, 0) << found.err;
  EXPECT_EQ(found.out, "1\n");
  // With --case "year" does not match "Year end": exit 1 shows that --case after the INDEX still
  // reached the TERM, and was not dropped.
  EXPECT_EQ(testsupport::RunQuarrix({"search", "--", "-odd/cabinet.dat", "--case", "text", "year"}, inScratch).exitCode,
            1);
  // Without "--" the path is taken as a bundle of short options, and the first letter, "o", is
  // already unknown.
  const CliRun refused = testsupport::RunQuarrix({"search", "-odd/cabinet.dat", "text", "Year"}, inScratch);
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err.rfind("quarrix search: unknown option '-o'\n", 0), 0u) << refused.err;
  // After "--" an option is an operand: a second INDEX is one too many.
  EXPECT_EQ(testsupport::RunQuarrix({"folders", "--", "--json"}, inScratch)
                .err.rfind("quarrix folders: cannot read the cabinet index", 0),
            0u);
  const CliRun shown = testsupport::RunQuarrix({"show", "--", "-odd/CLUB/-M.MSG", "0"}, inScratch);
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_NE(shown.out.find("Year end"), std::string::npos) << shown.out;
}

TEST_F(CliOptionsTest, MistakesAreNamedWithTheUsage) {
  struct Case {
    std::vector<std::string> arguments;
    std::string said;
  } cases[] = {
      {{"search", index_, "text", "new", "year"},
       "quarrix search: unknown JOIN 'year' (a PATTERN of several words goes in quotes: text \"new year\")"},
      {{"search", index_, "--json=yes", "text", "x"}, "quarrix search: --json takes no value"},
      {{"search", index_, "--folder"}, "quarrix search: --folder needs NAME"},
      {{"search", index_, "-j"}, "quarrix search: -j needs N"},
      {{"search", index_, "--threads=", "text", "x"}, "quarrix search: --threads needs a NUMBER from 1 to 1024"},
      {{"search", index_, "-x", "text", "x"}, "quarrix search: unknown option '-x'"},
      {{"search", index_, "-cx", "text", "x"}, "quarrix search: unknown option '-x'"},
      {{"search", index_, "-c", "--json", "text", "x"},
       "quarrix search: --json, --count and --files-with-matches exclude each other"},
      {{"search", index_, "--case", "--folder", "Club", "text", "x"},
       "quarrix search: option '--folder' out of place: a TERM goes on with its FIELD"},
      {{"show", "--count", "x", "0"}, "quarrix show: unknown option '--count'"},
      {{"export", index_, "--format", "mbx", "--out", "x"},
       "quarrix export: unknown format 'mbx' (mbox|eml|maildir|csv|jsonl)"},
      {{"folders", index_, "-c"}, "quarrix folders: unknown option '-c'"},
  };
  // Some cases differ by little: "--folder" as the last word lacks its value, while "--threads="
  // has an empty one that is no number; in "-cx" the "c" is accepted and just the "x" is named.
  for (const Case& c : cases) {
    const CliRun run = testsupport::RunQuarrix(c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.said;
    EXPECT_EQ(run.out, "");
    // The usage must be that of the subcommand given, not the program's general one, which is
    // expected below when no subcommand is named.
    EXPECT_EQ(run.err.rfind(c.said + "\nusage: quarrix " + c.arguments[0], 0), 0u) << run.err;
  }
  const CliRun program = testsupport::RunQuarrix({"--frobnicate"});
  EXPECT_EQ(program.exitCode, 2);
  EXPECT_EQ(program.err.rfind("quarrix: unknown option '--frobnicate'\nusage: quarrix folders", 0), 0u) << program.err;
}

// -0: a name that holds a line end stays one record.
TEST_F(CliOptionsTest, NullEndsEveryRecordWithANulByte) {
  Mail("CAB/NEWS/TWO\nLINES.MSG", "Split", "a new line");
  const CliRun paths = testsupport::RunQuarrix({"search", index_, "--folder", "News", "-l0", "text", "new"});
  EXPECT_EQ(paths.exitCode, 0) << paths.err;
  const std::string news = scratch_.Path("CAB/NEWS/");
  // Both orders are accepted, since the order in which a directory lists its files is not fixed.
  // The NUL is added as a char because inside a string literal it would end the text.
  const std::string expected[] = {news + "N1.MSG" + '\0' + news + "TWO\nLINES.MSG" + '\0',
                                  news + "TWO\nLINES.MSG" + '\0' + news + "N1.MSG" + '\0'};
  EXPECT_TRUE(paths.out == expected[0] || paths.out == expected[1]) << paths.out;
  // "split" finds the subject "Split": without --case, letter case does not matter.
  const CliRun rows = testsupport::RunQuarrix({"search", index_, "--folder", "News", "--null", "subject", "split"});
  EXPECT_EQ(rows.out, "News\tAnn\tSplit\t02/04/1996 (Snd)\t" + news + "TWO\nLINES.MSG\t0" + '\0');
  const CliRun folders = testsupport::RunQuarrix({"folders", "-0", index_});
  // Each record is 9 characters and its NUL, so the two folders fill the first 20 bytes; whatever
  // follows them is not compared.
  EXPECT_EQ(folders.out.substr(0, 20), std::string("Club\tCLUB") + '\0' + "News\tNEWS" + '\0');
}

}  // namespace
