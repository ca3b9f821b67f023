// `quarrix show` end to end: the program built beside this test is run on fixture files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/core/test_support.h"
#include "tools/cabinet_writer.h"

namespace {

using testsupport::CliRun;

// Runs the built program's show command on message files written for each test and compares the
// printed entry byte for byte, or the error and exit code. Show puts the command's name in front
// of the arguments; the files come from fixture builders and lie in a scratch directory that each
// test has to itself. A message is picked by path and position: 0 for a file with a single
// message, and from 1 for the messages of a thread. Failures exit with 2 and leave standard output
// empty.
class CliShowTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test's body from running, so a program that was not built is
  // reported once by its path, not as a wrong output.
  void SetUp() override { ASSERT_TRUE(std::filesystem::exists(QUARRIX_CLI_PATH)) << QUARRIX_CLI_PATH; }

  static CliRun Show(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "show");
    return testsupport::RunQuarrix(arguments);
  }
  std::string WriteThread() { return scratch_.Write("THREAD01.VIS", testsupport::ClubNewsThreadBytes()); }

  testsupport::ScratchDirectory scratch_;
};

TEST_F(CliShowTest, PrintsTheDumpEntryOfAThreadMessage) {
  // In a thread the entry's Message Id is the file name with the position after it, "THREAD01.VIS
  // #2"; a single message has the name alone.
  CliRun run = Show({WriteThread(), "2"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "\r\n\r\n******* Extracted from Message Thread *******\r\n"
            "Subject: Club news\r\n"
            "To: Reader 2\r\nreader2@host\r\n"
            "From: Author 2\r\nauthor2@host\r\n"
            "Message Id: THREAD01.VIS #2\r\n"
            "Receipt Date 02/02/1996\r\n"
            "TEXT FOLLOWS :\r\n"
            "Text of message 2\r\n");
}

TEST_F(CliShowTest, PrintsTheWholePreparedTextOfASingleMessage) {
  fixtures::Message message = testsupport::FiguresMessage(1);
  // Longer than a line on a screen or page, to show that the entry is printed without wrapping.
  const std::string longLine(300, 'w');
  // In the output "@bb" is gone from the first line, which leaves "old line"; "@@" gives one "@";
  // the bare line feed and the pair of 0xAC bytes each give one CR LF. The literal is split before
  // "end" because the "e" would otherwise be read as a further digit of the hex escape.
  message.text = "@bbold line\n" + longLine +
                 "\r\nmail@@bhost\xAC\xAC"
                 "end";
  CliRun run = Show({scratch_.Write("MSG00042.VIS", fixtures::MessageFileBytes(message)), "0"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "\r\n\r\n******* Extracted from Message Thread *******\r\n"
            "Subject: Quarterly figures\r\n"
            "To: Ann Lee\r\nann@host\r\n"
            "From: Bo Ray\r\nbo@host\r\n"
            "Message Id: MSG00042.VIS\r\n"
            "Receipt Date 05/03/1996\r\n"
            "TEXT FOLLOWS :\r\n"
            "old line\r\n" +
                longLine + "\r\nmail@bhost\r\nend");
}

// What the dialog's Dump to File appends under "Date Format" American: the date month first.
TEST_F(CliShowTest, AmericanDatesPutTheMonthFirst) {
  CliRun run = Show(
      {"--american", scratch_.Write("MSG00042.VIS", fixtures::MessageFileBytes(testsupport::FiguresMessage(1))), "0"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\r\nReceipt Date 03/05/1996\r\n"), std::string::npos) << run.out;
}

// A text's CR CR LF (which the text preparation keeps) and a header string's CR before the
// header's own line break both come out as one CR LF.
TEST_F(CliShowTest, EveryLineEndsInOneCrLf) {
  fixtures::Message message = testsupport::FiguresMessage(1);
  message.authorName = "Bo\r";
  // The runs of two and three CRs before a line feed each shrink to one. The CR between "three"
  // and "four" has no line feed after it and stays as it is.
  message.text = "one\r\r\ntwo\r\r\r\nthree\rfour";
  CliRun run = Show({scratch_.Write("MSG00042.VIS", fixtures::MessageFileBytes(message)), "0"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("From: Bo\r\nbo@host\r\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("TEXT FOLLOWS :\r\none\r\ntwo\r\nthree\rfour"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("\r\r"), std::string::npos) << run.out;
}

// A type-5 file whose subject holds a zero byte ("a", 0, "b"): the header stops at it.
TEST_F(CliShowTest, TheSubjectEndsAtItsZeroByte) {
  const unsigned char bytes[] = {0x56, 0x49, 0x53, 0x30, 0x30, 0x30, 0x00, 0x17, 0x00, 0x05, 0x00,
                                 0x00, 0x00, 0x01, 0x02, 0x1e, 0x00, 0x00, 0x00, 0x04, 0x05, 0x1f,
                                 0x00, 0x00, 0x00, 0x00, 0x03, 0x61, 0x00, 0x62, 0x00, 0x00, 0x78};
  // The length is passed because the bytes contain zeros, and a string made from the pointer alone
  // would end at the first one.
  CliRun run = Show({scratch_.Write("ZERO.VIS", std::string(reinterpret_cast<const char*>(bytes), sizeof bytes)), "0"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "\r\n\r\n******* Extracted from Message Thread *******\r\n"
            "Subject: a\r\n"
            "To: \r\n"
            "From: \r\n"
            "Message Id: ZERO.VIS\r\n"
            "Receipt Date 04/05/2001\r\n"
            "TEXT FOLLOWS :\r\n"
            "x");
}

TEST_F(CliShowTest, ErrorsAreOneLineOnStandardError) {
  const std::string thread = WriteThread();
  const std::string notMessage = scratch_.Write("NOTES.TXT", "plain notes");
  // The three failures are a path with no file, a position past the end of the thread, and a file
  // that is not a message. Each message must start with the path as it was given.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{scratch_.Path("MISSING.VIS"), "0"}, std::vector<std::string>{thread, "4"},
        std::vector<std::string>{notMessage, "0"}}) {
    CliRun run = Show(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments[0];
    EXPECT_EQ(run.out, "") << arguments[0];
    // The check for a single line needs this: on an empty string both find and size() - 1 give
    // npos, and it would pass.
    ASSERT_FALSE(run.err.empty()) << arguments[0];
    EXPECT_EQ(run.err.rfind("quarrix show: " + arguments[0] + ": ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

TEST_F(CliShowTest, BadArgumentsGetTheUsage) {
  const std::string thread = WriteThread();
  // "40000" is refused as an argument and gets the usage, unlike position 4 in the test above,
  // which is well formed and fails only against the file.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{thread}, std::vector<std::string>{thread, "1", "2"},
        std::vector<std::string>{thread, "two"}, std::vector<std::string>{thread, "-1"},
        std::vector<std::string>{thread, "40000"}, std::vector<std::string>{thread, ""}}) {
    CliRun run = Show(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments.size();
    EXPECT_EQ(run.out, "");
    // The line break before "usage" means that a line saying what was wrong must come first.
    EXPECT_NE(run.err.find("\nusage: quarrix show [--raw] [--american] [--json] PATH POSITION\n"), std::string::npos)
        << run.err;
  }
}

TEST_F(CliShowTest, AnUnknownOptionIsNamedAsOne) {
  struct Case {
    std::vector<std::string> arguments;
    const char* option;
  } cases[] = {{{"--bogus", "0"}, "--bogus"}, {{"--american", "-x", WriteThread(), "1"}, "-x"}};
  // The first case has the right number of arguments, so counting them is not enough: "--bogus"
  // must be recognised as an option and not opened as a path.
  for (const Case& c : cases) {
    CliRun run = Show(c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(std::string("quarrix show: unknown option '") + c.option + "'\n", 0), 0u) << run.err;
  }
}

TEST_F(CliShowTest, HelpGoesToStandardOutput) {
  CliRun run = Show({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.rfind("usage: quarrix show [--raw] [--american] [--json] PATH POSITION\n", 0), 0u) << run.out;
  // First and last place differ only if the option occurs twice, once in the usage line and once
  // in its explanation.
  EXPECT_NE(run.out.find("--american"), run.out.rfind("--american")) << "the option is explained";
  EXPECT_NE(run.out.find("word wrap"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

}  // namespace
