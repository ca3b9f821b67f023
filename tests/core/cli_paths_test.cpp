// The paths the command line prints are the disk's: the folder directory and file as the file
// system spells them, so that `quarrix search -l ... | xargs cat` opens every one; a path that
// is not UTF-8 keeps its bytes in --json.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/core/test_support.h"
#include "tools/cabinet_writer.h"

namespace {

using testsupport::CliRun;
using testsupport::Lines;

class CliPathsTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::canonical(scratch_.Root()).string();
    // The index names FOLDER01ABC and NEWS; the disk spells them folder01.Abc and News.
    index_ = scratch_.Write("CAB/cabinet.dat",
                            fixtures::CabinetIndexBytes({{"FOLDER01ABC", "Club"}, {"NEWS", "News"}, {"..", "Up"}}));
    Mail("CAB/folder01.Abc/de8gxD6N.CF1", "Mixed case", "budget of the club");
    Mail("CAB/News/Msg1.msg", "Village", "budget news");
    scratch_.Write("basket.in/.keep", "");
    scratch_.Write("basket.out/.keep", "");
  }

  void Mail(const std::string& relative, const std::string& subject, const std::string& text) {
    testsupport::WriteAnnsMessage(scratch_, relative, subject, text);
  }

  CliRun Quarrix(std::vector<std::string> arguments, const std::string& from = "") {
    return testsupport::RunQuarrix(arguments, {from.empty() ? root_ : root_ + "/" + from, ""});
  }

  testsupport::ScratchDirectory scratch_;
  std::string root_, index_;
};

TEST_F(CliPathsTest, EveryOutputNamesTheFileTheDiskHolds) {
  const std::string club = root_ + "/CAB/folder01.Abc/de8gxD6N.CF1";
  const std::string news = root_ + "/CAB/News/Msg1.msg";
  const CliRun files =
      Quarrix({"search", "CAB/cabinet.dat", "--folder", "Club", "--folder", "News", "-l", "text", "budget"});
  EXPECT_EQ(files.exitCode, 0) << files.err;
  EXPECT_EQ(Lines(files.out), (std::vector<std::string>{club, news}));
  for (const std::string& path : Lines(files.out))
    EXPECT_NE(testsupport::ReadFile(path).find("budget"), std::string::npos) << path;
  const CliRun rows = Quarrix({"search", "CAB/cabinet.dat", "--folder", "Club", "text", "budget"});
  EXPECT_EQ(rows.out, "Club\tAnn\tMixed case\t02/04/1996 (Snd)\t" + club + "\t0\n");
  const CliRun json = Quarrix({"search", "CAB/cabinet.dat", "--folder", "News", "--json", "text", "budget"});
  EXPECT_NE(json.out.find(",\"path\":\"" + news + "\","), std::string::npos) << json.out;
  const std::string mbox = root_ + "/out.mbox";
  const CliRun exported = Quarrix({"export", "CAB/cabinet.dat", "--folder", "Club", "--format", "mbox", "--out", mbox});
  EXPECT_EQ(exported.exitCode, 0) << exported.err;
  // The header line may be folded before the position.
  const std::string exportedBytes = testsupport::ReadFile(mbox);
  EXPECT_TRUE(exportedBytes.find("\nX-Quarrix-Source: " + club + " 0\n") != std::string::npos ||
              exportedBytes.find("\nX-Quarrix-Source: " + club + "\n 0\n") != std::string::npos)
      << exportedBytes;
}

// show takes the row's spelling and the index's (the window's) alike, and names the disk's.
TEST_F(CliPathsTest, ShowTakesEitherSpelling) {
  const CliRun disk = Quarrix({"show", "--json", "CAB/folder01.Abc/de8gxD6N.CF1", "0"});
  EXPECT_EQ(disk.exitCode, 0) << disk.err;
  EXPECT_NE(disk.out.find("\"message_id\":\"de8gxD6N.CF1\""), std::string::npos) << disk.out;
  const CliRun dos = Quarrix({"show", "--json", "CAB/FOLDER01.ABC/DE8GXD6N.CF1", "0"});
  EXPECT_EQ(dos.exitCode, 0) << dos.err;
  EXPECT_EQ(dos.out, disk.out);
  EXPECT_EQ(Quarrix({"show", "CAB/FOLDER01.ABC/DE8GXD6N.CF1", "0"}).out,
            Quarrix({"show", "CAB/folder01.Abc/de8gxD6N.CF1", "0"}).out);
}

TEST_F(CliPathsTest, FolderDirectoriesFromARelativeOrAbsoluteIndex) {
  const std::string expected =
      "{\"folder\":\"Club\",\"folder_reference\":\"FOLDER01ABC\",\"directory\":\"" + root_ +
      "/CAB/folder01.Abc\"}\n{\"folder\":\"News\",\"folder_reference\":\"NEWS\",\"directory\":\"" + root_ +
      "/CAB/News\"}\n{\"folder\":\"Up\",\"folder_reference\":\"..\",\"directory\":null}\n" +
      "{\"folder\":\"Basket - IN\",\"folder_reference\":\"¬basket.in\",\"directory\":\"" + root_ +
      "/basket.in\"}\n{\"folder\":\"Basket - OUT\",\"folder_reference\":\"¬basket.out\","
      "\"directory\":\"" +
      root_ + "/basket.out\"}\n";
  struct Case {
    const char* from;
    std::string index;
  } cases[] = {{"", "CAB/cabinet.dat"}, {"CAB", "cabinet.dat"}, {"basket.in", "../CAB/./cabinet.dat"}, {"", index_}};
  for (const Case& c : cases) {
    const CliRun run = Quarrix({"folders", "--json", c.index}, c.from);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, expected) << c.from << " " << c.index;
  }
}

// A file name in the cabinet's own Windows-1252 ("caf\xE9") is no UTF-8: --json shows it as well
// as it reads and gives its bytes in base64 beside it; the line stays JSON.
TEST_F(CliPathsTest, BytesThatAreNotUtf8AreKeptInBase64) {
  Mail("CAB/News/caf\xE9.msg", "Coffee", "budget for coffee");
  const CliRun run = Quarrix({"search", index_, "--folder", "News", "--json", "subject", "coffee"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string path = root_ + "/CAB/News/caf\xE9.msg";
  EXPECT_NE(run.out.find("\"path\":\"" + root_ + "/CAB/News/caf\xEF\xBF\xBD.msg\",\"path_bytes\":\""),
            std::string::npos)
      << run.out;
  const std::string check =
      "import base64, json, sys\n"
      "record = json.loads(sys.argv[1])\n"
      "assert base64.b64decode(record['path_bytes']) == sys.argv[2].encode('utf-8', 'surrogateescape')\n"
      "print(record['path'].encode('utf-8', 'surrogateescape') != sys.argv[2].encode('utf-8', 'surrogateescape'))\n";
  const CliRun parsed = testsupport::RunProgram({QUARRIX_PYTHON3, "-c", check, Lines(run.out).at(0), path});
  EXPECT_EQ(parsed.exitCode, 0) << parsed.err;
  EXPECT_EQ(parsed.out, "True\n");
  // A name that is UTF-8 has no such field.
  const CliRun plain = Quarrix({"search", index_, "--folder", "News", "--json", "subject", "village"});
  EXPECT_EQ(plain.out.find("_bytes"), std::string::npos) << plain.out;
  const CliRun show = Quarrix({"show", "--json", path, "0"});
  EXPECT_NE(show.out.find("\"message_id\":\"caf\xEF\xBF\xBD.msg\",\"message_id_bytes\":\"Y2Fm6S5tc2c=\""),
            std::string::npos)
      << show.out;
}

}  // namespace
