/*
 * Tests how message text is made ready for the viewer: line ends become CR LF, "@b" codes are
 * removed, and the text ends at its first zero byte. The byte 0xAC serves as a marker inside the
 * conversion, so the tables also cover texts that already contain it. The line-end step and the
 * cleaning step each ask an allocator for a work buffer. A scripted allocator refuses chosen
 * requests, which shows what each step leaves behind when it fails and that the other still runs.
 */
#include "viewer/text_preparation.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

// An allocator that refuses the calls whose numbers (from 1) are listed, and records every size.
struct FailingAllocator {
  explicit FailingAllocator(std::vector<int> refusedCalls) : refused(std::move(refusedCalls)) {}
  std::vector<int> refused;
  std::vector<std::size_t> sizes;
  // The returned function holds a pointer to this object, so the object must outlive it. Each size
  // is recorded before the refusal is decided, so refused calls count and appear in sizes too:
  // with {2}, the first call gets a real buffer and the second gets null.
  viewer::WorkBufferAllocator Get() {
    return [this](std::size_t size) -> std::unique_ptr<char[]> {
      sizes.push_back(size);
      for (int call : refused) {
        if (call == static_cast<int>(sizes.size())) return nullptr;
      }
      return viewer::AllocateWorkBuffer(size);
    };
  }
};

TEST(CountLineFeedsTest, CountsBareLineFeedsAndThoseOfPairs) {
  EXPECT_EQ(viewer::CountLineFeeds(""), 0u);
  EXPECT_EQ(viewer::CountLineFeeds("a\r\nb\nc"), 2u);
  EXPECT_EQ(viewer::CountLineFeeds("\r\r"), 0u);
}

struct TextCase {
  // Becomes the last part of the test's name, so it must be unique in its table and made of
  // letters, digits or underscores.
  const char* name;
  std::string input;
  std::string expected;
};

// Lets GoogleTest print a case by its name instead of its bytes.
std::ostream& operator<<(std::ostream& out, const TextCase& c) { return out << c.name; }

class TransposeLineEndsTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TransposeLineEndsTest, MakesEveryLineEndCrLf) {
  // The parameter is const and the conversion works in place, so each test changes a copy.
  std::string text = GetParam().input;
  EXPECT_TRUE(viewer::TransposeLineEnds(text));
  EXPECT_EQ(text, GetParam().expected);
}

// Markers pair up from the left: of three, two become CR LF and the third stays. A marker before
// CR LF gives those same bytes, so the marker ends up behind the line end. The literals are split
// after \xAC because a hex escape would take a following 'b' as one more digit.
INSTANTIATE_TEST_SUITE_P(
    Table, TransposeLineEndsTest,
    ::testing::Values(TextCase{"BareLf", "a\nb", "a\r\nb"}, TextCase{"CrLfKept", "a\r\nb", "a\r\nb"},
                      TextCase{"TwoLfs", "a\n\nb", "a\r\n\r\nb"}, TextCase{"LoneCrKept", "a\rb", "a\rb"},
                      TextCase{"CrCrLfKept", "a\r\r\nb", "a\r\r\nb"}, TextCase{"LfAtBothEnds", "\nab\n", "\r\nab\r\n"},
                      TextCase{"LfCrIsBareLfThenLoneCr", "a\n\rb", "a\r\n\rb"},
                      TextCase{"MarkerPairBecomesCrLf",
                               "a\xAC\xAC"
                               "b",
                               "a\r\nb"},
                      TextCase{"ThreeMarkers", "\xAC\xAC\xAC", "\r\n\xAC"},
                      TextCase{"MarkerBeforeCrLf", "\xAC\r\n", "\r\n\xAC"}, TextCase{"NoLineEnds", "plain", "plain"},
                      TextCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Of the 2000 lines, 667 end in CR LF and 1333 in a bare LF, so the text grows from 10667 to 12000
// bytes.
TEST(TransposeLineEndsGrowthTest, GrowsByOneBytePerBareLf) {
  std::string text;
  std::size_t bare = 0;
  for (int i = 0; i < 2000; ++i) {
    text += (i % 3 == 0) ? "line\r\n" : "line\n";
    if (i % 3 != 0) ++bare;
  }
  const std::size_t before = text.size();
  ASSERT_TRUE(viewer::TransposeLineEnds(text));
  EXPECT_EQ(text.size(), before + bare);
  // A doubled CR would mean that the LF of a CR LF pair was taken for a bare one.
  EXPECT_EQ(text.find("\r\r"), std::string::npos);
  EXPECT_EQ(viewer::CountLineFeeds(text), 2000u);
}

TEST(TransposeLineEndsAllocationTest, AFailedWorkBufferLeavesTheTextUnchanged) {
  FailingAllocator allocator({1});
  // Holds a bare LF and a marker pair, both of which a successful call would change, so a partial
  // conversion would show.
  std::string text = "a\r\nb\nc\xAC\xAC";
  EXPECT_FALSE(viewer::TransposeLineEnds(text, allocator.Get()));
  EXPECT_EQ(text, "a\r\nb\nc\xAC\xAC");
  // The work buffer is sized as the text's buffer: length + LF count + 1.
  EXPECT_EQ(allocator.sizes, (std::vector<std::size_t>{8 + 2 + 1}));
}

class CleanTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(CleanTextTest, RemovesTheCodes) {
  std::string text = GetParam().input;
  viewer::CleanResult result = viewer::CleanText(text);
  EXPECT_FALSE(result.transposeFailed);
  EXPECT_FALSE(result.cleanFailed);
  EXPECT_EQ(text, GetParam().expected);
}

// An '@' with the whole run of 'b' after it goes, "@@b" leaves a literal "@b", and any other '@'
// is dropped alone. In "@@@b" the first '@' is dropped and the rest is the escaped form, giving
// "@b". A single marker before 'b' also comes out as "@b". Only the lowercase letter forms a code:
// "@B" leaves "B".
INSTANTIATE_TEST_SUITE_P(
    Table, CleanTextTest,
    ::testing::Values(TextCase{"EscapedCode", "x@@by", "x@by"}, TextCase{"CodeRemoved", "x@by", "xy"},
                      TextCase{"RunOfBRemoved", "@bbb word", " word"}, TextCase{"RunThenWord", "@bbbword", "word"},
                      TextCase{"OtherAtRemoved", "mail@host @x", "mailhost x"},
                      TextCase{"PlainTextOnlyLineEnds", "plain\ntext", "plain\r\ntext"},
                      TextCase{"MarkerBInText",
                               "a\xAC"
                               "b",
                               "a@b"},
                      TextCase{"MarkerPairInText",
                               "a\xAC\xAC"
                               "b",
                               "a\r\nb"},
                      TextCase{"TripleAtBeforeB", "@@@b", "@b"}, TextCase{"EscapedThenCode", "@@b@b", "@b"},
                      TextCase{"AtBeforeMarkerB",
                               "@\xAC"
                               "b",
                               "@b"},
                      TextCase{"UppercaseBKept", "@B", "B"}, TextCase{"AtAlone", "@", ""},
                      TextCase{"CodesAcrossLines", "@bold\n@@b\n", "old\r\n@b\r\n"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(CleanTextAllocationTest, FailedTransposeStillCleans) {
  // The first request belongs to the line-end step. Its refusal leaves the LF bare, while the "@b"
  // and the last '@' are still removed.
  FailingAllocator allocator({1});
  std::string text = "@bx\ny@";
  viewer::CleanResult result = viewer::CleanText(text, allocator.Get());
  EXPECT_TRUE(result.transposeFailed);
  EXPECT_FALSE(result.cleanFailed);
  EXPECT_EQ(text, "x\ny");
}

TEST(CleanTextAllocationTest, FailedCleanKeepsTheChangesBeforeIt) {
  // The second request belongs to the cleaning step, which has already marked the codes in place
  // when it asks for its buffer.
  FailingAllocator allocator({2});
  std::string text = "@bb x\n@@b";
  viewer::CleanResult result = viewer::CleanText(text, allocator.Get());
  EXPECT_FALSE(result.transposeFailed);
  EXPECT_TRUE(result.cleanFailed);
  // Line ends transposed, the "b" run turned into "@", the escaped code still marked.
  EXPECT_EQ(text,
            "@@@ x\r\n@\xAC"
            "b");
  // The refused request is the last one recorded: the 10 bytes of the marked text and one more,
  // 11.
  EXPECT_EQ(allocator.sizes.back(), text.size() + 1);
}

TEST(CleanTextAllocationTest, BothFailuresAreReported) {
  FailingAllocator allocator({1, 2});
  // No 'b' directly follows the '@', so there is nothing to mark in place and the text comes back
  // as it was.
  std::string text = "a@\nb";
  viewer::CleanResult result = viewer::CleanText(text, allocator.Get());
  EXPECT_TRUE(result.transposeFailed);
  EXPECT_TRUE(result.cleanFailed);
  EXPECT_EQ(text, "a@\nb");
}

TEST(CleanTextAllocationTest, NoSecondBufferWithoutAnAt) {
  // Refusing a second request has no effect here, because without an '@' only the line-end step
  // asks for a buffer.
  FailingAllocator allocator({2});
  std::string text = "no codes\n";
  viewer::CleanResult result = viewer::CleanText(text, allocator.Get());
  EXPECT_FALSE(result.cleanFailed);
  EXPECT_EQ(text, "no codes\r\n");
  EXPECT_EQ(allocator.sizes.size(), 1u);
}

TEST(PrepareMessageTextTest, EndsTheTextAtItsFirstZeroByte) {
  // The length of 16 is needed: built from the literal alone, the string would already end at the
  // zero byte and the test would prove nothing.
  viewer::PreparedText prepared = viewer::PrepareMessageText(std::string("one\n@btwo\0three\n", 16));
  EXPECT_EQ(prepared.text, "one\r\ntwo");
  EXPECT_FALSE(prepared.result.transposeFailed);
  EXPECT_FALSE(prepared.result.cleanFailed);
}

TEST(PrepareMessageTextTest, LargeTextsAreCleanedWhole) {
  std::string raw;
  std::string expected;
  for (int i = 0; i < 50000; ++i) {
    // Each round turns 13 bytes into 10, so 650000 bytes shrink to 500000. A line has a run of two
    // 'b', an escaped code and a bare LF, so removal and growth mix throughout the text.
    raw += "@bbold @@b x\n";
    expected += "old @b x\r\n";
  }
  EXPECT_EQ(viewer::PrepareMessageText(raw).text, expected);
}

}  // namespace
