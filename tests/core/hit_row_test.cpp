/*
 * Checks how a tab-separated row of the hit list is turned back into the message's path and a
 * position. ParsePosition is tested alone from a table, then ParseHitRow on whole rows. Only a row
 * with no tab is refused; a bad number gives position 0 instead.
 */
#include "search/hit_row.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PositionCase {
  const char* text;
  int expected;
};

class ParsePositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(ParsePositionTest, ReadsLikeAtolAndKeepsTheLow16Bits) {
  EXPECT_EQ(search::ParsePosition(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// The value is kept as a signed 16-bit number: 32768 becomes -32768, 70000 - 65536 gives 4464, and
// 4294967298, which is 2^32 + 2, gives 2. Leading white space and one sign are accepted, reading
// stops at the first non-digit, and no digits at all means 0.
INSTANTIATE_TEST_SUITE_P(Table, ParsePositionTest,
                         ::testing::Values(PositionCase{"0", 0}, PositionCase{"3", 3}, PositionCase{"32767", 32767},
                                           PositionCase{"32768", -32768}, PositionCase{"70000", 4464},
                                           PositionCase{"letters", 0}, PositionCase{"", 0},
                                           PositionCase{"  \v\r\n12", 12}, PositionCase{"+7", 7},
                                           PositionCase{"-2", -2}, PositionCase{"12abc", 12}, PositionCase{"- 5", 0},
                                           PositionCase{"4294967298", 2}, PositionCase{"65536", 0}));

TEST(ParseHitRowTest, TakesThePathAndPositionFromTheLastTwoFields) {
  auto target = search::ParseHitRow("News\tJo\tHello\t05/03/1996 (Rcv)\t/cab/news/msg1\t3");
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->path, "/cab/news/msg1");
  EXPECT_EQ(target->position, 3);
}

TEST(ParseHitRowTest, AnUnreadablePositionIsZero) {
  auto target = search::ParseHitRow("a\tb\tc\td\t/p/f\tabc");
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->path, "/p/f");
  EXPECT_EQ(target->position, 0);
}

TEST(ParseHitRowTest, OneTabGivesAnEmptyPathAndThePositionAfterIt) {
  // The text before a lone tab must not be taken for the path, whether it is there or not.
  for (const char* row : {"/p/f\t2", "\t2"}) {
    auto target = search::ParseHitRow(row);
    ASSERT_TRUE(target.has_value()) << row;
    EXPECT_EQ(target->path, "") << row;
    EXPECT_EQ(target->position, 2) << row;
  }
}

TEST(ParseHitRowTest, ARowWithoutATabFails) {
  EXPECT_FALSE(search::ParseHitRow("no tab here 3").has_value());
  EXPECT_FALSE(search::ParseHitRow("").has_value());
}

TEST(ParseHitRowTest, LongRowsAndPathsAreTakenWhole) {
  // The path alone has 1 + 150 + 13 = 164 characters, so a fixed limit of 160 on the row or the
  // path would show.
  const std::string path = "/" + std::string(150, 'd') + "/message.file";
  const std::string row = std::string(49, 'F') + "\tauthor\tsubject\t01/01/1995 (Snd)\t" + path + "\t12";
  ASSERT_GT(row.size(), 160u);
  auto target = search::ParseHitRow(row);
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->path, path);
  EXPECT_EQ(target->position, 12);
}

}  // namespace
