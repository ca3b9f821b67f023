// `quarrix --version` prints the version that the project declares.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "quarrix_version.h"
#include "tests/core/test_support.h"

namespace {

// Runs the program with --version and checks that it prints the declared version, two or three
// numbers joined by dots, on one line and nothing as an error.
TEST(CliVersionTest, PrintsTheProjectVersionOnOneLine) {
  testsupport::CliRun run = testsupport::RunQuarrix({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "quarrix " QUARRIX_VERSION "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(std::regex_match(run.out, std::regex("quarrix [0-9]+\\.[0-9]+(\\.[0-9]+)?\n"))) << run.out;
}

}  // namespace
