// Where `quarrix export` writes: never in place of a device, a pipe, a directory or the
// cabinet's own files, never through a symbolic link it was not told to follow, never over a
// file that another program made while it ran; "-" is the standard output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/export/export_file.h"
#include "tests/core/test_support.h"
#include "tools/cabinet_writer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CliRun;

class CliExportPathsTest : public testing::Test {
 protected:
  void SetUp() override {
    index_ = scratch_.Write("CAB/cabinet.dat", fixtures::CabinetIndexBytes({{"PLAIN", "Plain"}}));
    fixtures::Message mail;
    mail.recordType = 5;
    mail.sent = {1, 1, 1996};
    mail.subject = "Hello";
    mail.authorName = "Ann";
    mail.text = "Text\r\n";
    scratch_.Write("CAB/PLAIN/M1.MSG", fixtures::MessageFileBytes(mail));
    fs::create_directories(scratch_.Path("basket.in"));
    fs::create_directories(scratch_.Path("basket.out"));
  }

  CliRun Export(const std::string& format, const std::string& out, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{"export", index_, "--format", format, "--out", out};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return testsupport::RunQuarrix(arguments);
  }

  testsupport::ScratchDirectory scratch_;
  std::string index_;
};

TEST_F(CliExportPathsTest, RefusesWhatIsNoFileOrLiesInTheCabinet) {
  const std::string fifo = scratch_.Path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A device: as root one of the test's own (the export this guards against replaced
  // /dev/null); otherwise /dev/null, which the test cannot replace.
  std::string device = "/dev/null";
  if (geteuid() == 0) {
    device = scratch_.Path("null-device");
    ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }
  fs::create_directories(scratch_.Path("directory"));
  const std::string cabinetIndex = testsupport::ReadFile(index_);
  struct Case {
    std::string format, out;
    std::string error;
  };
  for (const Case& test : std::vector<Case>{
           {"mbox", device, "is not a regular file"},
           {"mbox", fifo, "is not a regular file"},
           {"csv", scratch_.Path("directory"), "is not a regular file"},
           {"mbox", index_, "lies inside the cabinet's directory"},
           {"jsonl", scratch_.Path("CAB/new.jsonl"), "lies inside the cabinet's directory"},
           {"mbox", scratch_.Path("CAB/PLAIN/../x.mbox"), "lies inside the cabinet's directory"},
           {"mbox", scratch_.Path("basket.in/x.mbox"), "lies inside the cabinet's directory"},
           {"eml", scratch_.Path("CAB/PLAIN"), "lies inside the cabinet's directory"},
           {"eml", "-", "the standard output"},
       }) {
    const CliRun run = Export(test.format, test.out, {"--force"});
    EXPECT_EQ(run.exitCode, 2) << test.out;
    EXPECT_NE(run.err.find(test.error), std::string::npos) << test.out << ": " << run.err;
  }
  struct stat status;
  ASSERT_EQ(lstat(device.c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  ASSERT_EQ(lstat(fifo.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  EXPECT_EQ(testsupport::ReadFile(index_), cabinetIndex);
  EXPECT_FALSE(fs::exists(scratch_.Path("CAB/new.jsonl")));
  EXPECT_FALSE(fs::exists(scratch_.Path("basket.in/x.mbox")));
}

TEST_F(CliExportPathsTest, ASymbolicLinkIsFollowedOnlyWithForceToAFileOutsideTheCabinet) {
  const std::string target = scratch_.Write("mine.mbox", "mine");
  const std::string link = scratch_.Path("link.mbox");
  fs::create_symlink(target, link);
  CliRun refused = Export("mbox", link);
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("is a symbolic link"), std::string::npos) << refused.err;
  EXPECT_EQ(testsupport::ReadFile(target), "mine");
  EXPECT_EQ(Export("mbox", link, {"--force"}).exitCode, 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(testsupport::ReadFile(target).rfind("From ", 0), 0u);

  const std::string intoCabinet = scratch_.Path("cabinet-link");
  fs::create_symlink(index_, intoCabinet);
  EXPECT_EQ(Export("mbox", intoCabinet, {"--force"}).exitCode, 2);
  EXPECT_EQ(testsupport::ReadFile(index_).substr(0, 4), fixtures::CabinetIndexBytes({{"PLAIN", "Plain"}}).substr(0, 4));
}

// A directory link planted in an earlier eml tree does not lead a forced export out of it.
TEST_F(CliExportPathsTest, AnEmlTreeIsNeverWrittenThroughALink) {
  const std::string tree = scratch_.Path("eml");
  ASSERT_EQ(Export("eml", tree).exitCode, 0);
  const std::string outside = scratch_.Write("outside/M1.MSG.eml", "outside");
  fs::remove_all(tree + "/Plain");
  fs::create_directory_symlink(scratch_.Path("outside"), tree + "/Plain");
  const CliRun run = Export("eml", tree, {"--force"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("is not a directory of the export's own"), std::string::npos) << run.err;
  EXPECT_EQ(testsupport::ReadFile(outside), "outside");
}

TEST_F(CliExportPathsTest, DashIsTheStandardOutput) {
  testsupport::CliOptions options;
  options.workingDirectory = scratch_.Root().string();
  const CliRun run = testsupport::RunQuarrix({"export", index_, "--format", "mbox", "--out", "-"}, options);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("From unknown@invalid ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\nSubject: Hello\n"), std::string::npos);
  EXPECT_EQ(run.err, "quarrix export: 1 message written to the standard output; 0 files passed over\n");
  EXPECT_FALSE(fs::exists(scratch_.Path("-")));
}

// eml names are told apart as file systems that ignore case and Unicode normalisation (Windows,
// macOS, FAT, exFAT) tell them apart, are valid UTF-8 and name no Windows device.
TEST_F(CliExportPathsTest, EmlNamesStayApartOnEveryDisk) {
  const std::string index =
      scratch_.Write("NAMES/CAB/cabinet.dat",
                     fixtures::CabinetIndexBytes({{"NEWS1", "News"}, {"NEWS2", "NEWS"}, {"DEVICE", "COM\xB9"}}));
  fixtures::Message mail;
  mail.recordType = 5;
  mail.subject = "Named";
  for (const char* name : {"MiXeD", "mixed", "caf\xE9.MSG", "cafe\xCC\x81.MSG", "caf\xC3\xA9.MSG", "LPT\xC2\xB2"})
    scratch_.Write(std::string("NAMES/CAB/NEWS1/") + name, fixtures::MessageFileBytes(mail));
  scratch_.Write("NAMES/CAB/NEWS2/M.MSG", fixtures::MessageFileBytes(mail));
  scratch_.Write("NAMES/CAB/DEVICE/M.MSG", fixtures::MessageFileBytes(mail));
  fs::create_directories(scratch_.Path("NAMES/basket.in"));
  fs::create_directories(scratch_.Path("NAMES/basket.out"));
  const std::string tree = scratch_.Path("names-eml");
  const CliRun run = testsupport::RunQuarrix({"export", index, "--format", "eml", "--out", tree});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Each directory's names: valid UTF-8, as many when folded and normalised as there are, and
  // those keys (which of two names gets " (2)" follows the order the disk lists them in).
  const char* const kCheck =
      "import os, sys, unicodedata\n"
      "for directory, folders, files in sorted(os.walk(sys.argv[1])):\n"
      "    names = [os.fsencode(n).decode('utf-8') for n in folders + files]\n"
      "    keys = {unicodedata.normalize('NFC', n).casefold() for n in names}\n"
      "    print(len(names), len(keys), ' | '.join(sorted(keys)))\n";
  const CliRun names = testsupport::RunProgram({QUARRIX_PYTHON3, "-c", kCheck, tree});
  EXPECT_EQ(names.exitCode, 0) << names.err;
  EXPECT_EQ(names.out,
            "5 5 _com\xC2\xB9 | basket - in | basket - out | news | news (2)\n"
            "0 0 \n"
            "0 0 \n"
            "1 1 m.msg.eml\n"
            "6 6 _lpt\xC2\xB2.eml | caf\xC3\xA9.msg (2).eml | caf\xC3\xA9.msg.eml | caf\xEF\xBF\xBD.msg.eml | mixed "
            "(2).eml | "
            "mixed.eml\n"
            "1 1 m.msg.eml\n");
}

// A name another program takes while the export writes is kept: the finished file is not renamed
// over it, and its temporary file is removed.
TEST(ExportFileTest, ANameTakenMeanwhileIsNotReplaced) {
  testsupport::ScratchDirectory scratch;
  cli::ExportDirectory directory;
  std::string error;
  ASSERT_TRUE(directory.Open(scratch.Root(), error)) << error;
  for (const bool force : {false, true}) {
    cli::ExportFile file;
    ASSERT_TRUE(file.Open(directory, "out.mbox", force, error)) << error;
    file.Append("export");
    scratch.Write("out.mbox", "another's");
    EXPECT_EQ(file.Commit(error), force) << error;
    EXPECT_EQ(testsupport::ReadFile(scratch.Path("out.mbox")), force ? "export" : "another's");
    if (!force) {
      EXPECT_NE(error.find("was made by another program while this export ran"), std::string::npos) << error;
    }
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(scratch.Root())) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"out.mbox"});
}

}  // namespace
