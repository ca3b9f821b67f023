// `quarrix search` end to end: the program built beside this test runs on a fixture cabinet.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/cabinet_writer.h"

namespace {

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    std::fclose(file);
  }
  return bytes;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

class CliSearchTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::TempDir() + "quarrix_cli_search_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(root_);
    index_ = root_ + "/CAB/cabinet.dat";
    ASSERT_TRUE(fixtures::WriteBytes(index_, fixtures::CabinetIndexBytes({{"FOLDER01ABC", "Club"},
                                                                          {"GONE", "Gone"},
                                                                          {"NEWS", "News"}})));
    Mail("FOLDER01.ABC/M1.MSG", "Meeting in March", "Ann", "the -x option and the budget");
    Mail("NEWS/M1.MSG", "Village news", "Ruth", "budget news");
    ASSERT_TRUE(fixtures::WriteBytes(root_ + "/basket.out/OUT1.MSG", "not a message file"));
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void Mail(const std::string& relative, const std::string& subject, const std::string& author,
            const std::string& text) {
    fixtures::Message message;
    message.recordType = 5;
    message.sent = {2, 4, 1996};
    message.subject = subject;
    message.authorName = author;
    message.text = text;
    ASSERT_TRUE(fixtures::WriteBytes(root_ + "/CAB/" + relative, fixtures::MessageFileBytes(message)));
  }

  Outcome Search(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{QUARRIX_CLI_PATH, "search"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string out = root_ + ".out", err = root_ + ".err";
    Outcome outcome;
    pid_t child = fork();
    if (child == 0) {
      if (!std::freopen(out.c_str(), "wb", stdout) || !std::freopen(err.c_str(), "wb", stderr)) _exit(127);
      std::vector<char*> raw;
      for (std::string& a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      execv(raw[0], raw.data());
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    outcome.out = Slurp(out);
    outcome.err = Slurp(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return outcome;
  }

  std::string root_;
  std::string index_;
};

TEST_F(CliSearchTest, RowsOfTheNamedFoldersInTheOrderGiven) {
  Outcome run = Search({index_, "--folder", "News", "--folder", "Club", "--folder", "News", "text", "budget"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                "News\tRuth\tVillage news\t02/04/1996 (Snd)\t" + root_ + "/CAB/NEWS./M1.MSG\t0",
                                "Club\tAnn\tMeeting in March\t02/04/1996 (Snd)\t" + root_ +
                                    "/CAB/FOLDER01.ABC/M1.MSG\t0",
                            }));
  EXPECT_EQ(run.err, "");
}

TEST_F(CliSearchTest, AmericanDatesAndOptionsOfATerm) {
  Outcome run = Search({index_, "--american", "--folder", "Club", "--case", "--whole-words", "text", "-x"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(Lines(run.out).size(), 1u);
  EXPECT_NE(run.out.find("\t04/02/1996 (Snd)\t"), std::string::npos);
  EXPECT_EQ(Search({index_, "--folder", "Club", "--case", "text", "BUDGET"}).exitCode, 1);
  EXPECT_EQ(Search({index_, "--folder", "Club", "--not", "text", "budget"}).exitCode, 1);
}

TEST_F(CliSearchTest, TwoTermsJoined) {
  EXPECT_EQ(Search({index_, "--folder", "Club", "--folder", "News", "subject", "village", "and", "author-name", "ruth"})
                .exitCode,
            0);
  EXPECT_EQ(Search({index_, "--folder", "Club", "--folder", "News", "subject", "village", "not", "author-name", "ruth"})
                .exitCode,
            1);
  Outcome either = Search({index_, "--folder", "Club", "--folder", "News", "subject", "march", "or", "--case",
                           "author-name", "Ruth"});
  EXPECT_EQ(Lines(either.out).size(), 2u);
}

TEST_F(CliSearchTest, EveryFolderByDefaultStopsAtTheMissingDirectory) {
  Outcome run = Search({index_, "text", "budget"});
  EXPECT_EQ(run.exitCode, 2);
  // Club is searched; Gone has no directory and ends the run before News.
  ASSERT_EQ(Lines(run.out).size(), 1u);
  EXPECT_EQ(run.out.rfind("Club\t", 0), 0u);
  EXPECT_NE(run.err.find("GONE"), std::string::npos);
  EXPECT_EQ(Lines(run.err).size(), 1u);
}

TEST_F(CliSearchTest, BasketRowsCanBeNamed) {
  Outcome run = Search({index_, "--folder", "Basket - OUT", "--folder", "Basket - IN", "subject", "x"});
  // basket.in does not exist: an error after the (empty) OUT basket.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Search({index_, "--folder", "Basket - OUT", "subject", "x"}).exitCode, 1);
}

TEST_F(CliSearchTest, BadArgumentsGetTheUsageAndExitTwo) {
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
      {index_, "--frobnicate", "text", "x"},
      {"--not-an-index", "text", "x"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    Outcome run = Search(arguments);
    EXPECT_EQ(run.exitCode, 2) << testing::PrintToString(arguments);
    EXPECT_NE(run.err.find("usage: quarrix search"), std::string::npos) << testing::PrintToString(arguments);
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(CliSearchTest, ErrorsOfTheCabinetExitTwo) {
  Outcome noIndex = Search({root_ + "/nowhere/cabinet.dat", "text", "x"});
  EXPECT_EQ(noIndex.exitCode, 2);
  EXPECT_EQ(Lines(noIndex.err).size(), 1u);
  Outcome noFolder = Search({index_, "--folder", "Nonesuch", "text", "x"});
  EXPECT_EQ(noFolder.exitCode, 2);
  EXPECT_NE(noFolder.err.find("Nonesuch"), std::string::npos);
}

TEST_F(CliSearchTest, PatternIsTakenAsItStands) {
  EXPECT_EQ(Search({index_, "--folder", "Club", "text", "--help"}).exitCode, 1);
  Outcome help = Search({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: quarrix search"), std::string::npos);
  EXPECT_EQ(Search({index_, "--help"}).exitCode, 0);
}

}  // namespace
