// The command line's text: UTF-8 on the terminal's side, Windows-1252 in the cabinet, --raw
// for the cabinet's bytes both ways; and the output formats for scripts.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "tests/core/test_support.h"
#include "tools/cabinet_writer.h"

namespace {

using testsupport::CliRun;

// Windows-1252 bytes of the fixture, and the same text in UTF-8.
const std::string kFolder1252 = "Caf\xE9s";
const std::string kFolderUtf8 = "Cafés";
const std::string kAuthor1252 = "Zo\xEB \xC5ngstr\xF6m";
const std::string kAuthorUtf8 = "Zoë Ångström";
// The literal is split after \xE9 because the "e" that follows is a hex digit and would become
// part of the escape.
const std::string kSubject1252 =
    "Cr\xE8me br\xFBl\xE9"
    "e \x80 10";
const std::string kSubjectUtf8 = "Crème brûlée € 10";

// One cabinet serves all the tests: a folder whose name and mail use bytes above 0x7F, and a plain
// one with a message of awkward fields and a thread of three. Tests compare the program's output
// with the same text in the encoding they expect.
class CliTextTest : public testing::Test {
 protected:
  void SetUp() override {
    index_ =
        scratch_.Write("CAB/cabinet.dat", fixtures::CabinetIndexBytes({{"CAFES", kFolder1252}, {"PLAIN", "Plain"}}));
    fixtures::Message message;
    // With this type the row shows the received date, 05/03/1996 (Rcv), though a sent date is set
    // as well; the type 5 message below shows its sent date.
    message.recordType = 1;
    message.sent = {4, 3, 1996};
    message.received = {5, 3, 1996};
    message.subject = kSubject1252;
    message.authorName = kAuthor1252;
    message.authorAddress = "ZoeA";
    message.recipientName = "Ren\xE9";
    message.recipientAddress = "ReneB";
    // Windows-1252 gives no character to the five bytes after "Undefined:", so they show whether a
    // conversion drops or replaces what it cannot name.
    message.text = "Un caf\xE9, s'il vous pla\xEEt.\r\nUndefined: \x81\x8D\x8F\x90\x9D end\r\n";
    mail_ = scratch_.Write("CAB/CAFES/M1.MSG", fixtures::MessageFileBytes(message));
    fixtures::Message odd;
    odd.recordType = 5;
    odd.sent = {1, 13, 1996};  // month 13: no calendar date
    // The tab, the quotes, the backslash and the two control characters each need escaping in
    // JSON.
    odd.subject = "tab\there \"quoted\" \x01\\ \x7F";
    odd.authorName = "Plain Author";
    odd.text = "plain text";
    odd_ = scratch_.Write("CAB/PLAIN/ODD.MSG", fixtures::MessageFileBytes(odd));
    fixtures::Message thread;
    thread.subject = "Thread";
    thread.authorName = "Whole thread";
    std::vector<fixtures::ThreadMessage> messages(3);
    // The index counts from 0 and positions from 1, so the message without "café" is at position
    // 2, sent on 11 February 1995; positions 1 and 3 match.
    for (int i = 0; i < 3; ++i) {
      messages[i].authorName = "Author";
      messages[i].sent = {10 + i, 2, 1995};
      messages[i].text = i == 1 ? "no match here" : "caf\xE9 again";
    }
    thread_ = scratch_.Write("CAB/PLAIN/THREAD.MSG", fixtures::ThreadFileBytes(thread, messages));
    // Writing a file creates its directory. With both baskets present, a search of every folder
    // reaches its end instead of exiting with 2.
    scratch_.Write("basket.in/.keep", "");
    scratch_.Write("basket.out/.keep", "");
  }

  static CliRun Quarrix(std::vector<std::string> arguments) { return testsupport::RunQuarrix(arguments); }

  testsupport::ScratchDirectory scratch_;
  std::string index_, mail_, odd_, thread_;
};

TEST_F(CliTextTest, Utf8PatternsFolderNamesAndRowsMeetTheCabinetsBytes) {
  // The terminal's "é" is two bytes and the cabinet's is one, 0xE9, so the folder name and the
  // pattern match only after conversion.
  CliRun run = Quarrix({"search", index_, "--folder", kFolderUtf8, "text", "café"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, kFolderUtf8 + "\t" + kAuthorUtf8 + "\tCrème brûlée € 10\t05/03/1996 (Rcv)\t" +
                         scratch_.Path("CAB/CAFES/M1.MSG") + "\t0\n");
  // The subject is cut to 22 of the cabinet's characters, not of its UTF-8 bytes.
  fixtures::Message longSubject;
  longSubject.recordType = 5;
  // Twenty "é" and three euro signs make 23 characters, one more than a row shows. The row keeps
  // 22, which are 46 bytes in UTF-8. The pattern of three euro signs still matches, since the
  // search sees the whole subject.
  longSubject.subject = std::string(20, '\xE9') + "\x80\x80\x80";
  scratch_.Write("CAB/CAFES/M2.MSG", fixtures::MessageFileBytes(longSubject));
  CliRun cut = Quarrix({"search", index_, "--folder", kFolderUtf8, "subject", "€€€"});
  EXPECT_EQ(cut.exitCode, 0) << cut.err;
  std::string shown;
  for (int i = 0; i < 20; ++i) shown += "é";
  // The two tabs enclose the empty author of this message.
  EXPECT_NE(cut.out.find("\t\t" + shown + "€€\t"), std::string::npos) << cut.out;

  CliRun folders = Quarrix({"folders", index_});
  EXPECT_EQ(folders.out.substr(0, folders.out.find('\n')), kFolderUtf8 + "\tCAFES");
  EXPECT_NE(folders.out.find("Basket - IN\t¬basket.in\n"), std::string::npos);
}

TEST_F(CliTextTest, RawKeepsTheCabinetsBytesBothWays) {
  CliRun raw = Quarrix({"search", "--raw", index_, "--folder", kFolder1252, "text", "caf\xE9"});
  EXPECT_EQ(raw.exitCode, 0) << raw.err;
  EXPECT_EQ(raw.out.rfind(kFolder1252 + "\t" + kAuthor1252 + "\t" + kSubject1252 + "\t", 0), 0u) << raw.out;
  // UTF-8 bytes taken as the cabinet's bytes match nothing, as before.
  EXPECT_EQ(Quarrix({"search", "--raw", index_, "--folder", kFolder1252, "text", "café"}).exitCode, 1);
  EXPECT_EQ(Quarrix({"folders", "--raw", index_}).out.rfind(kFolder1252 + "\tCAFES\n", 0), 0u);
  CliRun show = Quarrix({"show", "--raw", mail_, "0"});
  EXPECT_NE(show.out.find("Subject: " + kSubject1252 + "\r\n"), std::string::npos);
  EXPECT_NE(show.out.find("Undefined: \x81\x8D\x8F\x90\x9D end"), std::string::npos);
  // --raw stands right after the command's name only.
  CliRun late = Quarrix({"search", index_, "--raw", "text", "x"});
  EXPECT_EQ(late.exitCode, 2);
  EXPECT_NE(late.err.find("--raw goes right after"), std::string::npos) << late.err;
}

TEST_F(CliTextTest, ShowConvertsTheEntryAndKeepsTheUndefinedBytesApart) {
  CliRun show = Quarrix({"show", mail_, "0"});
  EXPECT_EQ(show.exitCode, 0) << show.err;
  EXPECT_NE(show.out.find("Subject: " + kSubjectUtf8 + "\r\nTo: René\r\nReneB\r\nFrom: " + kAuthorUtf8),
            std::string::npos)
      << show.out;
  // Each undefined byte becomes the code point of the same number, 0x81 giving U+0081, so the five
  // stay distinct.
  EXPECT_NE(show.out.find("Un café, s'il vous plaît.\r\nUndefined: \u0081\u008D\u008F\u0090\u009D end"),
            std::string::npos);
}

TEST_F(CliTextTest, CharactersTheCabinetCannotHoldAreAnError) {
  // U+0109 has no place in Windows-1252. It is tried as a search pattern, a folder name and an
  // export pattern, and must be refused each time rather than replaced by a near letter.
  const std::vector<std::vector<std::string>> cases = {
      {"search", index_, "text", "ĉapelo"},
      {"search", index_, "--folder", "ĉ", "text", "x"},
      {"export", index_, "subject", "ĉ", "--format", "csv", "--out", scratch_.Path("out.csv")},
  };
  for (const std::vector<std::string>& arguments : cases) {
    CliRun run = Quarrix(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments[2];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("U+0109"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line, no usage: " << run.err;
  }
  // In UTF-8 the byte 0xE9 opens a sequence of three, and here nothing follows it.
  CliRun notUtf8 = Quarrix({"search", index_, "text", "caf\xE9"});
  EXPECT_EQ(notUtf8.exitCode, 2);
  EXPECT_NE(notUtf8.err.find("not UTF-8"), std::string::npos) << notUtf8.err;
  EXPECT_EQ(std::count(notUtf8.err.begin(), notUtf8.err.end(), '\n'), 1) << notUtf8.err;
}

TEST_F(CliTextTest, JsonLinesNameEveryFieldAndStayValid) {
  CliRun run = Quarrix({"search", index_, "--json", "text", "a"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string mail = "{\"folder\":\"Cafés\",\"folder_reference\":\"CAFES\",\"second_header\":\"" + kAuthorUtf8 +
                           "\",\"subject\":\"" + kSubjectUtf8 +
                           "\",\"date\":\"05/03/1996 (Rcv)\",\"date_iso\":\"1996-03-05\",\"date_kind\":\"received\","
                           "\"path\":\"" +
                           scratch_.Path("CAB/CAFES/M1.MSG") + "\",\"position\":0}\n";
  // Month 13 stays visible in "date" as it was stored, but "date_iso" is null because no calendar
  // date fits it.
  const std::string odd =
      "{\"folder\":\"Plain\",\"folder_reference\":\"PLAIN\",\"second_header\":\"Plain Author\","
      "\"subject\":\"tab\\there \\\"quoted\\\" \\u0001\\\\ \\u007f\",\"date\":\"01/13/1996 (Snd)\","
      "\"date_iso\":null,\"date_kind\":\"sent\",\"path\":\"" +
      scratch_.Path("CAB/PLAIN/ODD.MSG") + "\",\"position\":0}\n";
  EXPECT_NE(run.out.find(mail), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(odd), std::string::npos) << run.out;

  CliRun show = Quarrix({"show", "--json", thread_, "2"});
  EXPECT_EQ(show.exitCode, 0) << show.err;
  // The author is the message's own, not the "Whole thread" of the file's header. Position 2 of 3
  // has neighbours on both sides, 1 and 3.
  EXPECT_EQ(show.out,
            "{\"path\":\"" + thread_ +
                "\",\"position\":2,\"subject\":\"Thread\",\"author_name\":\"Author\",\"author_address\":\"\","
                "\"recipient_name\":\"\",\"recipient_address\":\"\",\"message_id\":\"THREAD.MSG #2\","
                "\"sent_iso\":\"1995-02-11\",\"received_iso\":null,\"date\":\"11/02/1995\",\"date_kind\":"
                "\"sent\",\"message_count\":3,\"previous_position\":1,\"next_position\":3,\"text\":\"no match "
                "here\"}\n");
  CliRun undefined = Quarrix({"show", "--json", mail_, "0"});
  EXPECT_NE(undefined.out.find(
                "\"text\":\"Un café, s'il vous plaît.\\r\\nUndefined: \\u0081\\u008d\\u008f\\u0090\\u009d end\\r\\n\""),
            std::string::npos)
      << undefined.out;
  CliRun folders = Quarrix({"folders", "--json", index_});
  EXPECT_NE(folders.out.find("{\"folder\":\"Basket - IN\",\"folder_reference\":\"¬basket.in\",\"directory\":\"" +
                             scratch_.Path("basket.in") + "\"}\n"),
            std::string::npos)
      << folders.out;
}

TEST_F(CliTextTest, CountAndFilesWithMatches) {
  // Messages 1 and 3 of the thread and the single mail hold "café".
  CliRun count = Quarrix({"search", "--count", index_, "text", "café"});
  EXPECT_EQ(count.exitCode, 0);
  EXPECT_EQ(count.out, "3\n");
  // The thread has two matching messages but its path is printed once. Here the option follows the
  // index, while --count above stood before it; both places are accepted.
  CliRun files = Quarrix({"search", index_, "--files-with-matches", "text", "café"});
  EXPECT_EQ(files.out, scratch_.Path("CAB/CAFES/M1.MSG") + "\n" + scratch_.Path("CAB/PLAIN/THREAD.MSG") + "\n");
  // A count of zero is still printed, and only the exit code says that nothing matched.
  CliRun none = Quarrix({"search", index_, "--count", "text", "nowhere"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.out, "0\n");
  // Two output formats in one command contradict each other, so the run ends before any output.
  CliRun both = Quarrix({"search", index_, "--count", "--json", "text", "x"});
  EXPECT_EQ(both.exitCode, 2);
  EXPECT_EQ(both.out, "");
}

}  // namespace
