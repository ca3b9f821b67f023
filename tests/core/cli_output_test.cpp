// Every command of `quarrix` whose standard output is a full disk says so once and exits 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/test_support.h"
#include "tools/cabinet_writer.h"

namespace {

// Runs the program once per table row with its standard output on a device that refuses writes,
// then checks the exit code and standard error. The index and message file are written first so
// that the last two rows have real input to print.
TEST(CliOutputTest, AFullDiskIsOneMessageAndExitTwo) {
  const testsupport::ScratchDirectory scratch;
  const std::string index = scratch.Write("CAB/cabinet.dat", fixtures::CabinetIndexBytes({{"NEWS", "News"}}));
  const std::string message = scratch.Write("MSG.VIS", fixtures::MessageFileBytes(testsupport::FiguresMessage(1)));
  struct Case {
    std::vector<std::string> arguments;
    const char* said;
  } cases[] = {
      {{"--help"}, "quarrix: cannot write the output\n"},
      {{"--version"}, "quarrix: cannot write the output\n"},
      {{"folders", "--help"}, "quarrix folders: cannot write the output\n"},
      {{"search", "--help"}, "quarrix search: cannot write the output\n"},
      {{"show", "--help"}, "quarrix show: cannot write the output\n"},
      {{"folders", index}, "quarrix folders: cannot write the output\n"},
      {{"show", message, "0"}, "quarrix show: cannot write the output\n"},
  };
  for (const Case& c : cases) {
    // Writes to /dev/full fail with ENOSPC; buffered output may meet that error only when it is
    // flushed.
    const testsupport::CliRun run = testsupport::RunQuarrix(c.arguments, {"", "/dev/full"});
    EXPECT_EQ(run.exitCode, 2) << testing::PrintToString(c.arguments);
    // The whole of standard error is compared, so a second report of the same failure breaks the
    // test.
    EXPECT_EQ(run.err, c.said) << testing::PrintToString(c.arguments);
  }
}

}  // namespace
