// `quarrix show` end to end: the program built beside this test is run on fixture files.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/cabinet_writer.h"

namespace {

struct ShowRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class CliShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("quarrix-cli-show-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    program_ = QUARRIX_CLI_PATH;
    ASSERT_TRUE(std::filesystem::exists(program_)) << program_;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  ShowRun Show(const std::vector<std::string>& arguments) {
    std::string command = Quoted(program_.string()) + " show";
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " >" + Quoted((root_ / "out").string()) + " 2>" + Quoted((root_ / "err").string());
    ShowRun run;
    const int status = std::system(command.c_str());
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = ReadFile(root_ / "out");
    run.err = ReadFile(root_ / "err");
    return run;
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (root_ / name).string();
    EXPECT_TRUE(fixtures::WriteBytes(path, bytes));
    return path;
  }
  std::string WriteThread() {
    fixtures::Message thread;
    thread.subject = "Club news";
    std::vector<fixtures::ThreadMessage> messages(3);
    for (int n = 1; n <= 3; ++n) {
      fixtures::ThreadMessage& message = messages[n - 1];
      message.sent = {n, 2, 1996};
      message.authorName = "Author " + std::to_string(n);
      message.authorAddress = "author" + std::to_string(n) + "@host";
      message.recipientName = "Reader " + std::to_string(n);
      message.text = "Text of message " + std::to_string(n) + "\n";
    }
    return Write("THREAD01.VIS", fixtures::ThreadFileBytes(thread, messages));
  }

  std::filesystem::path root_;
  std::filesystem::path program_;
};

TEST_F(CliShowTest, PrintsTheDumpEntryOfAThreadMessage) {
  ShowRun run = Show({WriteThread(), "2"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "\r\n\r\n******* Extracted from Message Thread *******\r\n"
            "Subject: Club news\r\n"
            "To: Reader 2\r\n"
            "From: Author 2\r\nauthor2@host\r\n"
            "Message Id: THREAD01.VIS #2\r\n"
            "Receipt Date 02/02/1996\r\n"
            "TEXT FOLLOWS :\r\n"
            "Text of message 2\r\n");
}

TEST_F(CliShowTest, PrintsTheWholePreparedTextOfASingleMessage) {
  fixtures::Message message;
  message.recordType = 1;
  message.sent = {4, 3, 1996};
  message.received = {5, 3, 1996};
  message.subject = "Figures";
  message.authorName = "Bo Ray";
  message.authorAddress = "bo@host";
  message.recipientName = "Ann Lee";
  message.recipientAddress = "ann@host";
  const std::string longLine(300, 'w');
  message.text = "@bbold line\n" + longLine + "\r\nmail@@bhost\xAC\xAC" "end";
  ShowRun run = Show({Write("MSG00042.VIS", fixtures::MessageFileBytes(message)), "0"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "\r\n\r\n******* Extracted from Message Thread *******\r\n"
            "Subject: Figures\r\n"
            "To: Ann Lee\r\nann@host\r\n"
            "From: Bo Ray\r\nbo@host\r\n"
            "Message Id: MSG00042.VIS\r\n"
            "Receipt Date 05/03/1996\r\n"
            "TEXT FOLLOWS :\r\n"
            "old line\r\n" + longLine + "\r\nmail@bhost\r\nend");
}

TEST_F(CliShowTest, ErrorsAreOneLineOnStandardError) {
  const std::string thread = WriteThread();
  const std::string notMessage = Write("NOTES.TXT", "plain notes");
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{(root_ / "MISSING.VIS").string(), "0"},
                                                    std::vector<std::string>{thread, "4"},
                                                    std::vector<std::string>{notMessage, "0"}}) {
    ShowRun run = Show(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments[0];
    EXPECT_EQ(run.out, "") << arguments[0];
    ASSERT_FALSE(run.err.empty()) << arguments[0];
    EXPECT_EQ(run.err.rfind("quarrix show: " + arguments[0] + ": ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

TEST_F(CliShowTest, BadArgumentsGetTheUsage) {
  const std::string thread = WriteThread();
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{thread}, std::vector<std::string>{thread, "1", "2"},
        std::vector<std::string>{thread, "two"}, std::vector<std::string>{thread, "-1"},
        std::vector<std::string>{thread, "40000"}, std::vector<std::string>{thread, ""}}) {
    ShowRun run = Show(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments.size();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("usage: quarrix show PATH POSITION\n", 0), 0u) << run.err;
  }
}

TEST_F(CliShowTest, HelpGoesToStandardOutput) {
  ShowRun run = Show({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.rfind("usage: quarrix show PATH POSITION\n", 0), 0u) << run.out;
  EXPECT_EQ(run.err, "");
}

}  // namespace
