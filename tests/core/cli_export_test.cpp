// `quarrix export` end to end: a fixture cabinet exported to every format and read back with
// Python's own parsers (mailbox, email, csv, json) by read_export.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/core/test_support.h"
#include "tools/cabinet_writer.h"

namespace {

using testsupport::CliRun;
using testsupport::Lines;

// One line of read_export.py: the fields joined by tabs.
std::string Line(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& field : fields) line += (line.empty() && &field == fields.begin() ? "" : "\t") + field;
  return line;
}

class CliExportTest : public testing::Test {
 protected:
  void SetUp() override {
    index_ =
        scratch_.Write("CAB/cabinet.dat", fixtures::CabinetIndexBytes({{"CAFES", "Caf\xE9s"}, {"PLAIN", "Plain"}}));
    fixtures::Message mail;
    mail.recordType = 1;
    mail.sent = {4, 3, 1996};
    mail.received = {5, 3, 1996};
    mail.subject =
        "Cr\xE8me br\xFBl\xE9"
        "e";
    mail.authorName = "Zo\xEB \xC5ngstr\xF6m";
    mail.authorAddress = "ZoeA";
    mail.recipientName = "Ren\xE9 Martin";
    mail.recipientAddress = "Rene M";
    mail.text = "From the start\r\n>From quoted\r\nUn caf\xE9 \x80 \x81\r\nlast line without end";
    scratch_.Write("CAB/CAFES/M1.MSG", fixtures::MessageFileBytes(mail));

    fixtures::Message thread;
    thread.subject = "Club news";
    thread.authorName = "Club";
    std::vector<fixtures::ThreadMessage> messages(3);
    for (int n = 1; n <= 3; ++n) {
      fixtures::ThreadMessage& message = messages[n - 1];
      message.authorName = "Author " + std::to_string(n);
      message.authorAddress = "author" + std::to_string(n);
      message.recipientName = "Reader " + std::to_string(n);
      message.recipientAddress = "reader" + std::to_string(n);
      message.sent = {n, 2, 1995};
      message.text = "Text " + std::to_string(n) + "\n";
    }
    scratch_.Write("CAB/PLAIN/THREAD.MSG", fixtures::ThreadFileBytes(thread, messages));

    fixtures::Message device;  // a file name that Windows keeps for a device
    device.recordType = 5;
    device.sent = {31, 2, 1996};  // no day of the calendar: no Date header
    device.subject = "Plain, \"quoted\"";
    device.authorName = "Only Name";
    device.text = "From here\nsecond\n";
    scratch_.Write("CAB/PLAIN/CON", fixtures::MessageFileBytes(device));

    fixtures::Message bare;
    bare.recordType = 4;
    bare.sent = {1, 1, 1996};
    bare.subject = "Bare";
    scratch_.Write("CAB/PLAIN/BARE.MSG", fixtures::MessageFileBytes(bare));
    scratch_.Write("CAB/PLAIN/NOTE.TXT", "not a message file");
    std::filesystem::create_directories(scratch_.Path("basket.in"));
    std::filesystem::create_directories(scratch_.Path("basket.out"));
  }

  CliRun Export(const std::string& format, const std::string& out, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{"export", index_, "--format", format, "--out", out};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return testsupport::RunQuarrix(arguments);
  }

  static std::vector<std::string> ReadBack(const std::string& format, const std::string& path) {
    CliRun run = testsupport::RunProgram({QUARRIX_PYTHON3, QUARRIX_READ_EXPORT, format, path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return Lines(run.out);
  }

  // What a mail reader sees of each message, in read_export.py's order.
  static std::vector<std::string> MailLines() {
    const std::string mailType = "text/plain;utf-8;8bit";
    return {
        Line({"BARE.MSG", "0", "Plain", "unknown@invalid", "", "Bare", "Mon, 01 Jan 1996 12:00:00 -0000", "", "",
              mailType, ""}),
        Line({"CON", "0", "Plain", "Only Name <unknown@invalid>", "", "Plain, \"quoted\"", "", "", "", mailType,
              "From here\\nsecond\\n"}),
        Line({"M1.MSG", "0", "Cafés", "Zoë Ångström <ZoeA@invalid>", "René Martin <Rene=20M@invalid>", "Crème brûlée",
              "Tue, 05 Mar 1996 12:00:00 -0000", "", "", mailType,
              "From the start\\n>From quoted\\nUn café € \u0081\\nlast line without end\\n"}),
        Line({"THREAD.MSG", "1", "Plain", "Author 1 <author1@invalid>", "Reader 1 <reader1@invalid>", "Club news",
              "Wed, 01 Feb 1995 12:00:00 -0000", "", "", mailType, "Text 1\\n"}),
        Line({"THREAD.MSG", "2", "Plain", "Author 2 <author2@invalid>", "Reader 2 <reader2@invalid>", "Club news",
              "Thu, 02 Feb 1995 12:00:00 -0000", "THREAD.MSG#1", "THREAD.MSG#1", mailType, "Text 2\\n"}),
        Line({"THREAD.MSG", "3", "Plain", "Author 3 <author3@invalid>", "Reader 3 <reader3@invalid>", "Club news",
              "Fri, 03 Feb 1995 12:00:00 -0000", "THREAD.MSG#2", "THREAD.MSG#1 THREAD.MSG#2", mailType, "Text 3\\n"}),
    };
  }

  // The mbox export of a cabinet under `root` of one message, `mail`.
  std::string MboxOf(const fixtures::Message& mail, const std::string& threads = "1",
                     const std::string& root = std::string()) {
    return MboxOfFile(fixtures::MessageFileBytes(mail), threads, root);
  }

  // The mbox export of a cabinet under `root` of one message file, `fileBytes`.
  std::string MboxOfFile(const std::string& fileBytes, const std::string& threads = "1",
                         std::string root = std::string()) {
    if (root.empty()) root = "BODY" + std::to_string(++bodies_);
    const std::string index = scratch_.Write(root + "/CAB/cabinet.dat", fixtures::CabinetIndexBytes({{"ONE", "One"}}));
    scratch_.Write(root + "/CAB/ONE/M.MSG", fileBytes);
    std::filesystem::create_directories(scratch_.Path(root + "/basket.in"));
    std::filesystem::create_directories(scratch_.Path(root + "/basket.out"));
    const std::string out = scratch_.Path("body" + std::to_string(++bodies_) + ".mbox");
    const CliRun run =
        testsupport::RunQuarrix({"export", index, "--format", "mbox", "--out", out, "--threads", threads});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return testsupport::ReadFile(out);
  }

  // The mbox export of a cabinet of one message with `text`, from its body on.
  std::string MboxBodyOf(const std::string& text, const std::string& threads) {
    fixtures::Message mail;
    mail.recordType = 1;
    mail.sent = {1, 1, 1996};
    mail.subject = "Lines";
    mail.text = text;
    const std::string bytes = MboxOf(mail, threads);
    return bytes.substr(bytes.find("\n\n") + 2);
  }

  testsupport::ScratchDirectory scratch_;
  std::string index_;
  int bodies_ = 0;
};

TEST_F(CliExportTest, MboxReadsBackWithItsHeadersTextsAndThreads) {
  const std::string out = scratch_.Path("out/cabinet.mbox");
  std::filesystem::create_directories(scratch_.Path("out"));
  CliRun run = Export("mbox", out);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "quarrix export: 6 messages written to '" + out + "'; 0 files passed over\n");
  EXPECT_EQ(ReadBack("mbox", out), MailLines());
  // The mboxrd quoting as it stands in the file, and the encoded-words of the names.
  const std::string bytes = testsupport::ReadFile(out);
  EXPECT_NE(bytes.find("\n\n>From the start\n>>From quoted\n"), std::string::npos);
  EXPECT_NE(bytes.find("\n>From here\n"), std::string::npos);
  EXPECT_NE(bytes.find("\nFrom: =?utf-8?b?"), std::string::npos);
  EXPECT_NE(bytes.find("\nSubject: =?utf-8?b?"), std::string::npos);
  // Nothing but the export is left in its folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch_.Path("out")), {}), 1);
}

// The body is converted, its line ends made LF and its "From " lines quoted in one pass over the
// cabinet's bytes: only at the start of a line, whatever line end came before it.
TEST_F(CliExportTest, MboxBodyQuotesLineStartsAfterEveryLineEnd) {
  const std::string text =
      "said From here, x >From y\rFrom after a lone CR\r\n>>From after CR LF\nFromage\n"
      "\xE9t\xE9 \x93quoted beyond eight bytes\x94\r";
  for (const char* threads : {"1", "4"}) {
    EXPECT_EQ(MboxBodyOf(text, threads),
              "said From here, x >From y\n>From after a lone CR\n>>>From after CR LF\nFromage\n"
              "\xC3\xA9t\xC3\xA9 \xE2\x80\x9Cquoted beyond eight bytes\xE2\x80\x9D\n\n");
  }
}

// A long text is written a part at a time: a CR LF and a "From " line are the same wherever
// they fall, at 16 KiB (a CR LF across it), just after 32 KiB (a line that starts there). Its
// lines stay short enough for an 8bit body.
TEST_F(CliExportTest, MboxBodyOfALongTextIsTheSameThroughout) {
  std::string lines;
  for (int n = 0; n < 18; ++n) lines += std::string(899, 'a') + "\n";
  const std::string first = lines + std::string(183, 'a'), second = lines + std::string(172, 'c');
  ASSERT_EQ(first.size(), 16383u);
  const std::string text = first + "\r\nFrom here\r\n" + second + "\nFrom there\n\xE9nd";
  EXPECT_EQ(MboxBodyOf(text, "1"), first + "\n>From here\n" + second + "\n>From there\n\xC3\xA9nd\n\n");
}

// A text too long to be held in the output while it is written (over 1 MiB) is looked at first:
// its body is the one a shorter text gets, 8bit, without its codes, or quoted-printable.
TEST_F(CliExportTest, ATextTooLongToHoldGetsTheBodyAShorterOneGets) {
  std::string text, body;
  while (text.size() <= (std::size_t{1} << 20)) {
    text += "From x \xE9t\xE9 " + std::string(80, 'a') + "\r\n";
    body += ">From x \xC3\xA9t\xC3\xA9 " + std::string(80, 'a') + "\n";
  }
  EXPECT_TRUE(MboxBodyOf(text, "1") == body + "\n");
  EXPECT_TRUE(MboxBodyOf("@bBold@b\r\n" + text, "1") == "Bold\n" + body + "\n");
  const std::string quoted = MboxBodyOf(text + std::string(1000, 'z') + "\r\n", "1");
  EXPECT_EQ(quoted.find(std::string(77, 'z')), std::string::npos);
  EXPECT_EQ(quoted.rfind("=46rom x =C3=A9t=C3=A9 aaaa", 0), 0u) << quoted.substr(0, 80);
}

// The body is the text as the Message Detail shows it: its "@" codes removed, a 0xAC pair a
// line end.
TEST_F(CliExportTest, MailBodiesAreTheTextsAsTheProgramShowsThem) {
  EXPECT_EQ(MboxBodyOf("@bVILLAGE NEWS@b\r\nline\xAC\xACnext @@b, a@home\n", "1"),
            "VILLAGE NEWS\nline\nnext @b, ahome\n\n");
  // A line over 998 bytes makes the body quoted-printable, its lines at most 76 characters.
  const std::string mbox = MboxBodyOf(std::string(5000, 'x') + "\nFrom here\n", "1");
  EXPECT_EQ(mbox.find(std::string(77, 'x')), std::string::npos);
  EXPECT_NE(mbox.find("\n=46rom here\n"), std::string::npos) << mbox.substr(0, 200);
  // So does a long line before the first code, and the quoted-printable body is still the
  // text as shown.
  const std::string codeAfter = MboxBodyOf(std::string(1000, 'x') + "\r\n@bBold@b\r\n", "1");
  EXPECT_NE(codeAfter.find("\nBold\n"), std::string::npos) << codeAfter.substr(0, 200);
  EXPECT_EQ(codeAfter.find("@b"), std::string::npos) << codeAfter.substr(0, 200);
}

// A line is over 998 bytes only once in UTF-8: 333 bytes of 0x80 (3 bytes each) are, 332 are
// not. The one pass that finds such a line's run looks 16 bytes at a time, so the run starts at
// places across a block and ends at the end of the text, at a line end or at a zero byte.
TEST_F(CliExportTest, AQuotedPrintableBodyIsChosenByTheLineInUtf8WhereverItLies) {
  for (const std::size_t euros : {332u, 333u}) {
    for (const std::size_t before : {0u, 5u, 16u, 27u}) {
      for (const std::string& after : {std::string(), std::string("\r\nend"), std::string("\0tail", 5)}) {
        const std::string text = std::string(before, 'b') + "\r\n" + std::string(euros, '\x80') + after;
        const std::string body = MboxBodyOf(text, "1");
        EXPECT_EQ(body.find("=E2=82=AC") != std::string::npos, euros == 333)
            << euros << " after " << before << " bytes: " << body.substr(0, 80);
      }
    }
  }
  // The ">" that quotes a "From " line is part of the line in the file: 998 bytes with it are
  // 8bit, 999 are not.
  for (const std::size_t length : {998u, 999u}) {
    const std::string body = MboxBodyOf("x\r\nFrom " + std::string(length - 6, 'y') + "\r\n", "1");
    EXPECT_EQ(body.find("\n>From ") == std::string::npos, length == 999) << length << ": " << body.substr(0, 80);
  }
}

// An export to a standard output that takes no byte (a full disk) fails with one line and
// claims no message kept, also when its output is written a mebibyte at a time by a thread of
// its own, the failure coming after the first ones.
TEST_F(CliExportTest, AFailedWriteOfTheStandardOutputClaimsNothingKept) {
  const std::string index = scratch_.Write("FULL/CAB/cabinet.dat", fixtures::CabinetIndexBytes({{"ONE", "One"}}));
  fixtures::Message mail;
  mail.recordType = 1;
  mail.sent = {1, 1, 1996};
  mail.subject = "Large";
  for (int line = 0; line < 400; ++line) mail.text += std::string(90, 'a' + line % 26) + "\r\n";
  for (int file = 0; file < 60; ++file)
    scratch_.Write("FULL/CAB/ONE/M" + std::to_string(file) + ".MSG", fixtures::MessageFileBytes(mail));
  std::filesystem::create_directories(scratch_.Path("FULL/basket.in"));
  std::filesystem::create_directories(scratch_.Path("FULL/basket.out"));
  std::vector<std::string> written;
  for (const char* threads : {"1", "4"}) {
    const CliRun run = testsupport::RunQuarrix(
        {"export", index, "--format", "mbox", "--out", "-", "--threads", threads}, {"", "/dev/full"});
    EXPECT_EQ(run.exitCode, 2) << threads;
    EXPECT_EQ(run.err, "quarrix export: cannot write '-'\n") << threads;
    // Where it can write, the file written behind is the one written in place.
    const std::string out = scratch_.Path(std::string("full-") + threads + ".mbox");
    const CliRun file =
        testsupport::RunQuarrix({"export", index, "--format", "mbox", "--out", out, "--threads", threads});
    EXPECT_EQ(file.exitCode, 0) << file.err;
    written.push_back(testsupport::ReadFile(out));
  }
  EXPECT_GT(written[0].size(), std::size_t{2} << 20);
  EXPECT_TRUE(written[0] == written[1]);
}

// Header lines carry no byte of a record string raw: what is not a plain dot-atom becomes an
// ASCII local part (the original in X-Quarrix-Address), names and subjects become encoded-words
// of whole base64 groups, and the mbox separator line is made of safe characters alone.
TEST_F(CliExportTest, MailHeadersAreSafeWhateverTheStringsHold) {
  fixtures::Message mail;
  mail.recordType = 1;
  mail.sent = {4, 3, 1996};
  mail.subject = std::string(127, '\xE9');
  mail.authorName = "Eve \x1B[31m";
  mail.authorAddress = "eve\rBcc: victim@example.com \"";
  mail.recipientName = "Sam Carver";
  mail.recipientAddress = "\"Sam Carver\"";
  const std::string mbox = MboxOf(mail);
  const std::string head = mbox.substr(0, mbox.find("\n\n") + 1);
  EXPECT_EQ(head.rfind("From eve=0DBcc=3A=20victim=40example.com=20=22@invalid Mon Mar  4 12:00:00 1996\n", 0), 0u)
      << head;
  EXPECT_EQ(head.find("\nBcc:"), std::string::npos);
  EXPECT_NE(head.find("\nTo: Sam Carver <=22Sam=20Carver=22@invalid>\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\nX-Quarrix-Address: =22Sam=20Carver=22@invalid =?utf-8?"), std::string::npos) << head;
  for (std::size_t start = head.find('\n') + 1, end; start < head.size(); start = end + 1) {
    end = head.find('\n', start);
    const std::string line = head.substr(start, end - start);
    // Longer only when it is one word that cannot be folded (a path).
    if (line.find(' ', line.find(": ") + 2) != std::string::npos) {
      EXPECT_LE(line.size(), 78u) << line;
    }
    for (char c : line) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << line;
    // Only a header's last encoded-word may end in base64 padding (GMime drops the words after
    // one).
    if (line.find("=?=") != std::string::npos) {
      EXPECT_NE(head.substr(end + 1, 3), " =?") << line;
    }
  }
}

// Users keep the Message-IDs of their exports: the key of a file's place and fields, in hex, is
// the one every earlier version gave this message.
TEST_F(CliExportTest, AMessageIdIsTheOneEarlierExportsGave) {
  fixtures::Message mail;
  mail.recordType = 1;
  mail.sent = {4, 3, 1996};
  mail.subject = "Minutes";
  mail.authorName = "Ann Lee";
  mail.authorAddress = "ann";
  mail.text = "Seen.\r\n";
  EXPECT_NE(MboxOf(mail).find("\nMessage-ID: <d0381faa7af6bf40bf8b7a690775ecd6.0.quarrix@invalid>\n"),
            std::string::npos);
}

// A subject or a name stands as it is only when it is printable ASCII words joined by single
// blanks with no "=?" (a name: atoms too, else quoted); otherwise it is encoded-words. The cases
// put the bytes that decide it at both ends and across the eight-byte steps the look takes.
// The twelfth message of a thread replies to the eleventh and names the first and the nine
// before it, each ID on a line of its own.
TEST_F(CliExportTest, ALongThreadNamesTheFirstMessageAndTheNineBefore) {
  fixtures::Message thread;
  thread.subject = "Long thread";
  std::vector<fixtures::ThreadMessage> messages(12);
  for (fixtures::ThreadMessage& message : messages) message.sent = {1, 2, 1995};
  const std::string mbox = MboxOfFile(fixtures::ThreadFileBytes(thread, messages));
  const std::size_t first = mbox.find("\nMessage-ID: <");
  ASSERT_NE(first, std::string::npos);
  const std::string key = mbox.substr(first + 14, 33);  // the file's key and its dot
  const auto id = [&key](int position) { return "<" + key + std::to_string(position) + ".quarrix@invalid>"; };
  std::string references = "References: " + id(1);
  for (int position = 3; position <= 11; ++position) references += "\n " + id(position);
  const std::size_t twelfth = mbox.find("\nMessage-ID: " + id(12) + "\n");
  ASSERT_NE(twelfth, std::string::npos);
  EXPECT_EQ(mbox.substr(twelfth + 1, mbox.find("\nX-Quarrix-Folder", twelfth) - twelfth - 1),
            "Message-ID: " + id(12) + "\nIn-Reply-To: " + id(11) + "\n" + references);
}

TEST_F(CliExportTest, OnlyPlainSubjectsAndNamesStandAsTheyAre) {
  struct Case {
    std::string subject, authorName;
    std::string subjectLine, fromLine;  // the lines, or their start when encoded
  };
  const std::string encoded = "=?utf-8?";
  const std::vector<Case> cases = {
      {"Library hours", "Sam Carver", "Library hours", "Sam Carver <sam@invalid>"},
      {"a", "A", "a", "A <sam@invalid>"},
      {"a=b?c ?= ~~~~~~~~", "O'Neil", "a=b?c ?= ~~~~~~~~", "O'Neil <sam@invalid>"},
      {"x=?", "J. Smith", encoded, "\"J. Smith\" <sam@invalid>"},
      {" lead", " Sam", encoded, "\" Sam\" <sam@invalid>"},
      {"trail ", "Sam ", encoded, "\"Sam \" <sam@invalid>"},
      {"1234567=?x", "1234567=?x", encoded, encoded},
      {"1234567  x", "1234567  x", encoded, "\"1234567  x\" <sam@invalid>"},
      {"123456789012=?x", "1234567=?1234567", encoded, encoded},
      {"1234567=?1234567", "Ann Lee-Smith Jr", encoded, "Ann Lee-Smith Jr <sam@invalid>"},
      {"1234567  1234567", "1234567  1234567", encoded, "\"1234567  1234567\" <sam@invalid>"},
      {"tab\there", "del\x7F", encoded, encoded},
      {"caf\xE9 au lait", "Ren\xE9", encoded, encoded},
      {"12345678 12345678", "Ann\tLee", "12345678 12345678", encoded},
  };
  for (const Case& c : cases) {
    fixtures::Message mail;
    mail.recordType = 1;
    mail.subject = c.subject;
    mail.authorName = c.authorName;
    mail.authorAddress = "sam";
    const std::string mbox = MboxOf(mail);
    const std::string head = mbox.substr(0, mbox.find("\n\n") + 1);
    for (const auto& [name, line] : {std::pair{"Subject: ", c.subjectLine}, std::pair{"From: ", c.fromLine}}) {
      const std::string expected = std::string("\n") + name + line + (line == encoded ? "" : "\n");
      EXPECT_NE(head.find(expected), std::string::npos) << c.subject << " / " << c.authorName << ":\n" << head;
    }
  }
}

// An address that is an Internet address already is kept as it is; a screen name gets the
// export's domain.
TEST_F(CliExportTest, AnInternetAddressIsKeptAsItIs) {
  fixtures::Message mail;
  mail.recordType = 1;
  mail.subject = "Gateway";
  mail.authorName = "Ann";
  mail.authorAddress = "ann.lee@example.com";
  mail.recipientAddress = "bo@not a domain";
  const std::string mbox = MboxOf(mail);
  EXPECT_EQ(mbox.rfind("From ann.lee@example.com ", 0), 0u) << mbox;
  EXPECT_NE(mbox.find("\nFrom: Ann <ann.lee@example.com>\n"), std::string::npos) << mbox;
  EXPECT_NE(mbox.find("\nTo: bo=40not=20a=20domain@invalid\n"), std::string::npos) << mbox;
}

// Date is the receipt date, else the sent date, else none; years before 1900 give none. The date
// as the result list shows it stays in X-Quarrix-Date.
TEST_F(CliExportTest, MailDatesComeFromTheFirstDateThatIsADayFrom1900On) {
  struct Case {
    fixtures::Date sent, received;
    std::string date, shown, separator;  // the separator's date ends the mbox's first line
  };
  for (const Case& test : std::vector<Case>{
           {{4, 3, 1996},
            {31, 2, 1996},
            "Date: Mon, 04 Mar 1996 12:00:00 -0000\n",
            "31/02/1996 (Rcv)",
            "Mon Mar  4 12:00:00 1996"},
           {{4, 3, 1996},
            {5, 3, 1842},
            "Date: Mon, 04 Mar 1996 12:00:00 -0000\n",
            "05/03/1842 (Rcv)",
            "Mon Mar  4 12:00:00 1996"},
           {{4, 3, 1842}, {}, "", "04/03/1842 (Snd)", "Thu Jan  1 00:00:00 1970"},
           {{4, 3, 1996},
            {5, 3, 1997},
            "Date: Wed, 05 Mar 1997 12:00:00 -0000\n",
            "05/03/1997 (Rcv)",
            "Wed Mar  5 12:00:00 1997"},
           {{25, 12, 1999},
            {},
            "Date: Sat, 25 Dec 1999 12:00:00 -0000\n",
            "25/12/1999 (Snd)",
            "Sat Dec 25 12:00:00 1999"},
       }) {
    fixtures::Message mail;
    mail.recordType = 5;
    mail.sent = test.sent;
    mail.received = test.received;
    mail.subject = "Dated";
    const std::string mbox = MboxOf(mail);
    const std::size_t date = mbox.find("\nDate: ");
    EXPECT_EQ(date == std::string::npos ? "" : mbox.substr(date + 1, mbox.find('\n', date + 1) - date), test.date)
        << test.shown;
    EXPECT_NE(mbox.find("\nX-Quarrix-Date: " + test.shown + "\n"), std::string::npos) << test.shown;
    const std::string separator = mbox.substr(0, mbox.find('\n'));
    EXPECT_EQ(separator.substr(separator.size() - test.separator.size()), test.separator) << test.shown;
  }
}

// A cabinet path of more than 998 bytes still gives header lines within the limit.
TEST_F(CliExportTest, ALongCabinetPathKeepsTheSourceLineShort) {
  std::string root;
  for (int n = 0; n < 5; ++n) root += std::string(200, static_cast<char>('a' + n)) + "/";
  fixtures::Message mail;
  mail.recordType = 5;
  mail.subject = "Deep";
  const std::string mbox = MboxOf(mail, "1", root + "CABINET");
  const std::string head = mbox.substr(0, mbox.find("\n\n"));
  EXPECT_NE(head.find("\nX-Quarrix-Source: =?utf-8?"), std::string::npos);
  for (const std::string& line : Lines(head + "\n")) EXPECT_LE(line.size(), 78u) << line;
}

TEST_F(CliExportTest, EmlFilesInOneDirectoryPerFolderWithSafeNames) {
  const std::string out = scratch_.Path("eml");
  CliRun run = Export("eml", out);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> lines = ReadBack("eml", out);
  const std::vector<std::string> files = {"file Cafés/M1.MSG.eml",       "file Plain/BARE.MSG.eml",
                                          "file Plain/THREAD.MSG-1.eml", "file Plain/THREAD.MSG-2.eml",
                                          "file Plain/THREAD.MSG-3.eml", "file Plain/_CON.eml"};
  ASSERT_GE(lines.size(), files.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + files.size()), files);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + files.size(), lines.end()), MailLines());
  EXPECT_NE(testsupport::ReadFile(out + "/Plain/_CON.eml").find("\r\n\r\nFrom here\r\nsecond\r\n"), std::string::npos);

  // An existing file is never replaced without --force.
  scratch_.Write("eml/Plain/BARE.MSG.eml", "mine");
  CliRun again = Export("eml", out);
  EXPECT_EQ(again.exitCode, 2);
  EXPECT_NE(again.err.find("eml' exists (--force replaces it)"), std::string::npos) << again.err;
  EXPECT_EQ(testsupport::ReadFile(out + "/Plain/BARE.MSG.eml"), "mine");
  EXPECT_EQ(Export("eml", out, {"--force"}).exitCode, 0);
  EXPECT_NE(testsupport::ReadFile(out + "/Plain/BARE.MSG.eml"), "mine");
}

// Every folder chosen gets its place in a tree or a mailbox of its own, an empty folder (the
// baskets here) included, and keeps its own messages whatever the threads and the order: by
// date, each folder's are ordered on their own.
TEST_F(CliExportTest, EveryFolderGetsItsPlaceAndKeepsItsOwnMessages) {
  struct Layout {
    std::string format;
    std::vector<std::string> more;
    std::string prefix, suffix;  // of a folder's entry under --out
    std::string messages;        // where a folder's messages are under its entry
  };
  const std::vector<std::pair<std::string, std::size_t>> folders = {
      {"Basket - IN", 0}, {"Basket - OUT", 0}, {"Cafés", 1}, {"Plain", 5}};
  int run = 0;
  for (const Layout& layout : {Layout{"eml", {}, "", "", ""}, Layout{"maildir", {}, ".", "", "/cur"},
                               Layout{"mbox", {"--per-folder"}, "", ".mbox", ""}}) {
    for (const char* threads : {"1", "4"}) {
      for (const char* order : {"path", "date"}) {
        const std::string out = scratch_.Path("places" + std::to_string(++run));
        std::vector<std::string> more = layout.more;
        more.insert(more.end(), {"--threads", threads, "--sort", order});
        const CliRun exported = Export(layout.format, out, more);
        SCOPED_TRACE(layout.format + ", " + threads + " threads, by " + order);
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::directory_iterator(out)) {
          const std::string name = entry.path().filename().string();
          if (name != "cur" && name != "new" && name != "tmp") entries.push_back(name);
        }
        std::sort(entries.begin(), entries.end());
        std::vector<std::string> expected;
        for (const auto& folder : folders) expected.push_back(layout.prefix + folder.first + layout.suffix);
        EXPECT_EQ(entries, expected);
        for (const auto& [folder, count] : folders) {
          const std::string place = out + "/" + layout.prefix + folder + layout.suffix + layout.messages;
          std::size_t found = 0;
          if (layout.format == "mbox") {
            const std::string mailbox = "\n" + testsupport::ReadFile(place);
            for (std::size_t at = mailbox.find("\nFrom "); at != std::string::npos;
                 at = mailbox.find("\nFrom ", at + 1))
              ++found;
          } else {
            std::error_code missing;
            for (const auto& file : std::filesystem::directory_iterator(place, missing))
              found += file.is_regular_file();
            EXPECT_FALSE(missing) << place;
          }
          EXPECT_EQ(found, count) << folder;
          if (layout.format == "maildir") {
            EXPECT_TRUE(std::filesystem::is_regular_file(out + "/." + folder + "/maildirfolder")) << folder;
          }
        }
        if (layout.format != "mbox") continue;
        // By date the message with no day of the calendar comes first, then the oldest. (File
        // names alone: a long path folds the source line before the position.)
        std::vector<std::string> sources;
        for (const std::string& line : Lines(testsupport::ReadFile(out + "/Plain.mbox"))) {
          if (line.rfind("X-Quarrix-Source: ", 0) == 0)
            sources.push_back(line.substr(line.rfind('/') + 1, line.find(' ', line.rfind('/')) - line.rfind('/') - 1));
        }
        const std::vector<std::string> byPath = {"BARE.MSG", "CON", "THREAD.MSG", "THREAD.MSG", "THREAD.MSG"};
        const std::vector<std::string> byDate = {"CON", "THREAD.MSG", "THREAD.MSG", "THREAD.MSG", "BARE.MSG"};
        EXPECT_EQ(sources, std::string(order) == "date" ? byDate : byPath);
      }
    }
  }
}

TEST_F(CliExportTest, CsvAndJsonLinesHoldEveryField) {
  const std::vector<std::string> records = {
      Line({"BARE.MSG", "0", "Plain", "PLAIN", "4", "", "", "", "", "Bare", "1996-01-01", "sent", "yes", ""}),
      Line({"CON", "0", "Plain", "PLAIN", "5", "Only Name", "", "", "", "Plain, \"quoted\"", "", "sent", "yes",
            "From here\\nsecond\\n"}),
      Line({"M1.MSG", "0", "Cafés", "CAFES", "1", "Zoë Ångström", "ZoeA", "René Martin", "Rene M", "Crème brûlée",
            "1996-03-05", "received", "yes",
            "From the start\\n>From quoted\\nUn café € \u0081\\nlast line without end"}),
      Line({"THREAD.MSG", "1", "Plain", "PLAIN", "3", "Author 1", "author1", "Reader 1", "reader1", "Club news",
            "1995-02-01", "sent", "yes", "Text 1\\n"}),
      Line({"THREAD.MSG", "2", "Plain", "PLAIN", "3", "Author 2", "author2", "Reader 2", "reader2", "Club news",
            "1995-02-02", "sent", "yes", "Text 2\\n"}),
      Line({"THREAD.MSG", "3", "Plain", "PLAIN", "3", "Author 3", "author3", "Reader 3", "reader3", "Club news",
            "1995-02-03", "sent", "yes", "Text 3\\n"}),
  };
  for (const char* format : {"csv", "jsonl"}) {
    const std::string out = scratch_.Path(std::string("cabinet.") + format);
    CliRun run = Export(format, out);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBack(format, out), records) << format;
  }
  EXPECT_EQ(testsupport::ReadFile(scratch_.Path("cabinet.csv")).rfind("folder,folder_reference,second_header,", 0), 0u);
}

TEST_F(CliExportTest, AQueryChoosesTheMessagesAndThreadsGiveTheSameExport) {
  const std::string one = scratch_.Path("one.jsonl");
  EXPECT_EQ(Export("jsonl", one, {"--folder", "Plain", "text", "text 2"}).exitCode, 0);
  std::vector<std::string> lines = ReadBack("jsonl", one);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, lines[0].find("\tPlain")), "THREAD.MSG\t2");
  // A query of subjects alone still takes each message of a thread on its own.
  const std::string club = scratch_.Path("club.jsonl");
  EXPECT_EQ(Export("jsonl", club, {"subject", "club"}).exitCode, 0);
  EXPECT_EQ(ReadBack("jsonl", club).size(), 3u);

  // The parallel run's workers format the records; they come out as one thread writes them.
  for (const std::string format : {"jsonl", "csv", "mbox"}) {
    const std::string single = scratch_.Path("single." + format), parallel = scratch_.Path("parallel." + format);
    EXPECT_EQ(Export(format, single, {"--threads", "1"}).exitCode, 0);
    EXPECT_EQ(Export(format, parallel, {"--threads", "4"}).exitCode, 0);
    EXPECT_EQ(testsupport::ReadFile(single), testsupport::ReadFile(parallel)) << format;
    EXPECT_EQ(ReadBack(format, single).size(), 6u) << format;
  }
}

TEST_F(CliExportTest, RefusalsLeaveNothingUnderTheFinalName) {
  const std::string existing = scratch_.Write("taken.mbox", "mine");
  CliRun taken = Export("mbox", existing);
  EXPECT_EQ(taken.exitCode, 2);
  EXPECT_EQ(testsupport::ReadFile(existing), "mine");
  EXPECT_EQ(Export("mbox", existing, {"--force"}).exitCode, 0);
  EXPECT_NE(testsupport::ReadFile(existing), "mine");

  const std::string nowhere = scratch_.Path("no/such/dir/out.csv");
  CliRun noDirectory = Export("csv", nowhere);
  EXPECT_EQ(noDirectory.exitCode, 2);
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("no")));

  // A folder that cannot be searched ends the export; the file it began is removed.
  const std::string broken = scratch_.Write("BROKEN/cabinet.dat", fixtures::CabinetIndexBytes({{"GONE", "Gone"}}));
  const std::string out = scratch_.Path("broken.mbox");
  CliRun gone = testsupport::RunQuarrix({"export", broken, "--format", "mbox", "--out", out});
  EXPECT_EQ(gone.exitCode, 2);
  EXPECT_NE(gone.err.find("'Gone'"), std::string::npos) << gone.err;
  EXPECT_FALSE(std::filesystem::exists(out));
  for (const auto& entry : std::filesystem::directory_iterator(scratch_.Root()))
    EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file is left: " << entry.path();

  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"export", index_, "--out", out},
        std::vector<std::string>{"export", index_, "--format", "mbox"},
        std::vector<std::string>{"export", index_, "--format", "pdf", "--out", out},
        std::vector<std::string>{"export", index_, "--format", "mbox", "--out", out, "--domain", "a b"}}) {
    CliRun run = testsupport::RunQuarrix(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments.back();
    EXPECT_NE(run.err.find("usage: quarrix export"), std::string::npos) << run.err;
  }
}

}  // namespace
