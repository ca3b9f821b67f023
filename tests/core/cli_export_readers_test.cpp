// `quarrix export` as real mail readers take it: generated cabinets full of hostile bytes
// (every byte 0x01-0xFF in names, addresses, subjects and texts, "From " and ">From " lines,
// "@" codes and 0xAC pairs, 127-byte strings, long lines, dates that are no day or lie before
// 1900), two of them with the same layout, exported and read back by Python's email package with
// its strict policy (check_mail.py, against the JSON Lines records), by notmuch (which keeps one
// message per Message-ID) and by mutt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/core/test_support.h"
#include "tools/cabinet_writer.h"

namespace {

using testsupport::CliRun;

// `length` bytes running through 0x01-0xFF from `first`.
std::string Bytes(int first, int length) {
  std::string bytes;
  for (int i = 0; i < length; ++i) bytes += static_cast<char>((first + i) % 255 + 1);
  return bytes;
}

// A message text of the bytes from `first` in lines of `line` bytes, with what mbox writers and
// the viewer's preparation must get right.
std::string HostileText(int first, int line) {
  std::string text =
      "From the start\r\n>From quoted\n>>From twice\r\n@bVILLAGE NEWS@b and @@b kept\xAC\xAC"
      "after a pair\rlone CR\n";
  const std::string bytes = Bytes(first, 255 * 2);
  for (std::size_t at = 0; at < bytes.size(); at += static_cast<std::size_t>(line))
    text += bytes.substr(at, static_cast<std::size_t>(line)) + "\r\n";
  return text + "From the end";
}

// One cabinet of `count` files in each of three folders ("News" and "NEWS" among them), made
// from `seed`: another seed gives other bytes in the same layout.
std::string WriteHostileCabinet(const testsupport::ScratchDirectory& scratch, const std::string& root, int seed,
                                int count) {
  const std::string index = scratch.Write(
      root + "/CAB/cabinet.dat",
      fixtures::CabinetIndexBytes({{"NEWS1", "News"}, {"NEWS2", "NEWS"}, {"ODD", Bytes(seed + 200, 19)}}));
  for (const char* folder : {"NEWS1", "NEWS2", "ODD"}) {
    for (int n = 0; n < count; ++n) {
      const int first = seed + 37 * n;
      fixtures::Message mail;
      mail.recordType = std::vector<int>{1, 5, 6, 4, 1}[n % 5];
      mail.sent = {1 + n % 28, 1 + n % 12, 1990 + n % 10};
      // A receipt date that is no day, one before 1900, one that is fine, none.
      mail.received = std::vector<fixtures::Date>{{31, 2, 1996}, {5, 3, 1842}, {5, 3, 1996}, {}}[n % 4];
      mail.subject = n % 7 == 3 ? std::string(127, static_cast<char>(0xE9 + seed % 2)) : Bytes(first, 127);
      mail.authorName = Bytes(first + 11, 40 + n % 88);
      mail.authorAddress = n % 6 == 1 ? "eve\rBcc: victim@example.com" : Bytes(first + 23, 1 + n % 127);
      mail.recipientName = n % 5 == 2 ? "\"Sam Carver\"" : Bytes(first + 31, 127);
      mail.recipientAddress = n % 5 == 2 ? "\"Sam Carver\"" : Bytes(first + 47, 20);
      mail.text = HostileText(first, n % 9 == 4 ? 5000 : 70);
      const std::string name = n == 0 ? "MiXeD" : n == 1 ? "mixed" : "M" + std::to_string(n) + ".MSG";
      scratch.Write(root + "/CAB/" + folder + "/" + name, fixtures::MessageFileBytes(mail));
    }
    fixtures::Message thread;
    thread.subject = Bytes(seed + 5, 127);
    thread.authorName = Bytes(seed + 9, 60);
    std::vector<fixtures::ThreadMessage> messages(5);
    for (int n = 0; n < 5; ++n) {
      fixtures::ThreadMessage& message = messages[static_cast<std::size_t>(n)];
      message.authorName = Bytes(seed + 50 * n, 127);
      message.authorAddress = Bytes(seed + 50 * n + 13, 64);
      message.recipientName = Bytes(seed + 50 * n + 29, 30);
      message.recipientAddress = Bytes(seed + 50 * n + 41, 30);
      message.sent = {1 + n, 2, 1995};
      message.text = HostileText(seed + 50 * n, 120);
    }
    scratch.Write(root + "/CAB/" + folder + "/THREAD.MSG", fixtures::ThreadFileBytes(thread, messages));
  }
  std::filesystem::create_directories(scratch.Path(root + "/basket.in"));
  std::filesystem::create_directories(scratch.Path(root + "/basket.out"));
  return index;
}

class CliExportReadersTest : public testing::Test {
 protected:
  static constexpr int kFiles = 24;  // per folder, and a thread file of 5 messages
  static constexpr int kMessages = 3 * (kFiles + 5);

  void SetUp() override {
    for (const char* program : {"notmuch", "mutt", "script"}) {
      ASSERT_EQ(testsupport::RunProgram({"/bin/sh", "-c", std::string("command -v ") + program}).exitCode, 0)
          << program << " is missing: tools/need_packages.sh installs it";
    }
    main_ = WriteHostileCabinet(scratch_, "MAIN", 0, kFiles);
    aux_ = WriteHostileCabinet(scratch_, "AUX", 101, kFiles);
  }

  void Export(const std::string& index, const std::string& format, const std::string& out) {
    const CliRun run = testsupport::RunQuarrix({"export", index, "--format", format, "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find(std::to_string(kMessages) + " messages written"), std::string::npos) << run.err;
  }

  // check_mail.py's lines: "messages N" and the problems it found.
  std::vector<std::string> Check(const std::string& kind, const std::string& path, const std::string& records) {
    const CliRun run = testsupport::RunProgram({QUARRIX_PYTHON3, QUARRIX_CHECK_MAIL, kind, path, records});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return testsupport::Lines(run.out);
  }

  // notmuch with `arguments` (a shell's words) on the database of the last NotmuchCount.
  CliRun Notmuch(const std::string& arguments) {
    return testsupport::RunProgram({"/bin/sh", "-c",
                                    "HOME='" + scratch_.Path("home") + "' NOTMUCH_CONFIG='" +
                                        scratch_.Path("notmuch-config") + "' notmuch " + arguments});
  }

  // Both cabinets exported as jsonl records and as the tree `format` under `trees`/main and
  // `trees`/aux, each tree checked by check_mail.py against its records.
  void ExportBothAndCheck(const std::string& format, const std::string& trees) {
    for (const auto& [index, name] : {std::pair{main_, "main"}, std::pair{aux_, "aux"}}) {
      const std::string records = scratch_.Path(std::string(name) + ".jsonl");
      const std::string tree = trees + "/" + name;
      Export(index, "jsonl", records);
      Export(index, format, tree);
      EXPECT_EQ(Check(format, tree, records), std::vector<std::string>{"messages " + std::to_string(kMessages)})
          << name;
    }
  }

  // What notmuch counts in `directory` once it has indexed it.
  std::string NotmuchCount(const std::string& directory, const std::string& what) {
    scratch_.Write("notmuch-config",
                   "[database]\npath=" + directory + "\n[new]\ntags=new\n[maildir]\nsynchronize_flags=false\n");
    const CliRun indexed = Notmuch("new --quiet");
    EXPECT_EQ(indexed.exitCode, 0) << indexed.err;
    const CliRun counted = Notmuch("count " + what + " '*'");
    EXPECT_EQ(counted.exitCode, 0) << counted.err;
    return counted.out;
  }

  // The number of messages mutt shows in its status line for `mailbox`, run on a terminal of
  // its own (script) and quit at once.
  std::string MuttCount(const std::string& mailbox) {
    std::filesystem::create_directories(scratch_.Path("home"));
    const std::string command = "mutt -n -R -F /dev/null -f '" + mailbox + "' -e 'set folder=" + scratch_.Path("home") +
                                "' -e 'set quit=yes' -e 'set status_format=\"STATUS %m messages\"' -e 'push q'";
    const CliRun run = testsupport::RunProgram(
        {"/bin/sh", "-c", "TERM=xterm HOME='" + scratch_.Path("home") + "' timeout 60 script -qec \"$0\" /dev/null",
         command});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::size_t status = run.out.rfind("STATUS ");
    if (status == std::string::npos) return "no status line";
    return run.out.substr(status + 7, run.out.find(' ', status + 7) - status - 7);
  }

  testsupport::ScratchDirectory scratch_;
  std::string main_, aux_;
};

TEST_F(CliExportReadersTest, MboxParsesStrictlyAndMuttCountsEveryMessage) {
  for (const auto& [index, name] : {std::pair{main_, "main"}, std::pair{aux_, "aux"}}) {
    const std::string records = scratch_.Path(std::string(name) + ".jsonl");
    const std::string mbox = scratch_.Path(std::string(name) + ".mbox");
    Export(index, "jsonl", records);
    Export(index, "mbox", mbox);
    EXPECT_EQ(Check("mbox", mbox, records), std::vector<std::string>{"messages " + std::to_string(kMessages)}) << name;
    EXPECT_EQ(MuttCount(mbox), std::to_string(kMessages)) << name;
  }
}

TEST_F(CliExportReadersTest, EmlParsesStrictlyAndNotmuchKeepsBothCabinetsApart) {
  const std::string trees = scratch_.Path("eml");
  ExportBothAndCheck("eml", trees);
  // Both cabinets in one database: a message per file, none merged with another, and every
  // subject as GMime decodes it.
  EXPECT_EQ(NotmuchCount(trees, "--output=files"), std::to_string(2 * kMessages) + "\n");
  EXPECT_EQ(NotmuchCount(trees, "--output=messages"), std::to_string(2 * kMessages) + "\n");
  const std::string shown = scratch_.Path("shown.json");
  EXPECT_EQ(Notmuch("show --format=json --body=false '*' > '" + shown + "'").exitCode, 0);
  const CliRun checked = testsupport::RunProgram(
      {QUARRIX_PYTHON3, QUARRIX_CHECK_MAIL, "notmuch", shown, scratch_.Path("main.jsonl"), scratch_.Path("aux.jsonl")});
  EXPECT_EQ(testsupport::Lines(checked.out), std::vector<std::string>{"messages " + std::to_string(2 * kMessages)});
}

// Maildir++ (a subfolder per cabinet folder) as notmuch and mutt open it, and one mbox per
// folder.
TEST_F(CliExportReadersTest, MaildirAndMailboxesPerFolderOpenAsTheyAre) {
  const std::string trees = scratch_.Path("maildir");
  ExportBothAndCheck("maildir", trees);
  for (const char* name : {"main", "aux"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(trees + "/" + name + "/.News/maildirfolder"));
    EXPECT_EQ(MuttCount(trees + "/" + name + "/.News"), std::to_string(kFiles + 5)) << name;
  }
  EXPECT_EQ(NotmuchCount(trees, "--output=files"), std::to_string(2 * kMessages) + "\n");
  EXPECT_EQ(NotmuchCount(trees, "--output=messages"), std::to_string(2 * kMessages) + "\n");

  const std::string folders = scratch_.Path("per-folder");
  const CliRun run = testsupport::RunQuarrix({"export", main_, "--format", "mbox", "--per-folder", "--out", folders});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  int messages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folders)) {
    const std::vector<std::string> lines = Check("mbox", entry.path().string(), scratch_.Path("main.jsonl"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.size(), 1u) << lines[1];
    messages += std::stoi(lines[0].substr(9));
  }
  EXPECT_EQ(messages, kMessages);
  EXPECT_EQ(MuttCount(folders + "/News.mbox"), std::to_string(kFiles + 5));
  EXPECT_EQ(MuttCount(folders + "/NEWS (2).mbox"), std::to_string(kFiles + 5));
}

}  // namespace
