/*
 * Checks how an exported entry is composed, how line ends become CR LF, how a selection is cut
 * along displayed lines, and how the bytes reach a file. Text() keeps the line ends it was given,
 * while FileBytes() is the form AppendDumpEntry puts on disk, so the file tests compare against
 * it. Entries start from SampleEntry and a test overrides just the fields it is about. The string
 * functions run mostly from tables; the append tests work on real files, including failures of
 * opening, buffering and writing.
 */
#include "viewer/dump_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/core/test_support.h"

namespace {

const char kBanner[] = "\n\n******* Extracted from Message Thread *******\n";

viewer::DumpEntry SampleEntry(bool headerOn) {
  viewer::DumpEntry entry;
  entry.headerOn = headerOn;
  entry.subject = "Weekly report";
  entry.recipient = "Ann Lee\r\nann@example.com";
  entry.author = "Bo Ray\r\nbo@example.com";
  entry.messageId = "msg0042.vis";
  entry.receiptDate = "05/03/1996";
  entry.exportedText = "First line\r\nSecond line";
  return entry;
}

TEST(DumpEntryTest, WithoutHeaderOnlyTheBannerPrecedesTheText) {
  viewer::DumpEntry entry = SampleEntry(false);
  EXPECT_EQ(entry.Text(), std::string(kBanner) + "First line\r\nSecond line");
  // The CR LF already inside the exported text must stay one pair; only the banner's bare LFs gain
  // a CR.
  EXPECT_EQ(entry.FileBytes(), "\r\n\r\n******* Extracted from Message Thread *******\r\nFirst line\r\nSecond line");
}

TEST(DumpEntryTest, WithHeaderTheRowsComeInOrderWithTheirOwnSpelling) {
  // The labels are not uniform: Receipt Date has no colon and TEXT FOLLOWS has a blank before its
  // colon. The comparison is byte for byte, so tidying a label breaks it.
  EXPECT_EQ(SampleEntry(true).FileBytes(),
            "\r\n\r\n******* Extracted from Message Thread *******\r\n"
            "Subject: Weekly report\r\n"
            "To: Ann Lee\r\nann@example.com\r\n"
            "From: Bo Ray\r\nbo@example.com\r\n"
            "Message Id: msg0042.vis\r\n"
            "Receipt Date 05/03/1996\r\n"
            "TEXT FOLLOWS :\r\n"
            "First line\r\nSecond line");
}

TEST(DumpEntryTest, HeaderControlTextsAreCutAt48Characters) {
  viewer::DumpEntry entry = SampleEntry(true);
  const std::string long60(60, 'x');
  entry.recipient = long60;
  entry.author = long60;
  entry.messageId = long60;
  entry.receiptDate = long60;
  // The subject is exempt from the cut: 89 characters must come out as 89, where the four fields
  // above shrink from 60 to 48.
  entry.subject = std::string(89, 's');
  const std::string cut(48, 'x');
  const std::string text = entry.Text();
  EXPECT_NE(text.find("\nTo: " + cut + "\nFrom: " + cut + "\nMessage Id: " + cut + "\nReceipt Date " + cut + "\n"),
            std::string::npos);
  EXPECT_NE(text.find("Subject: " + std::string(89, 's') + "\n"), std::string::npos);
}

struct IdCase {
  std::string controlText;
  std::string shown;
};

class MessageIdCutTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(MessageIdCutTest, CutsBeforeTheFirstThereAfterThe48CharacterCut) {
  viewer::DumpEntry entry = SampleEntry(true);
  entry.messageId = GetParam().controlText;
  // The search string runs on into the next row's label, so nothing may follow the expected id on
  // its line.
  EXPECT_NE(entry.Text().find("\nMessage Id: " + GetParam().shown + "\nReceipt Date "), std::string::npos)
      << GetParam().controlText;
}

// The word is matched with its case, and its first occurrence counts: "12 There 34 There" leaves
// "12 " with the trailing blank. An id that begins with the word leaves an empty row.
INSTANTIATE_TEST_SUITE_P(Table, MessageIdCutTest,
                         ::testing::Values(IdCase{"There is no identifier", ""}, IdCase{"1234There", "1234"},
                                           IdCase{"12 There 34 There", "12 "}, IdCase{"12 there", "12 there"},
                                           IdCase{"", ""},
                                           // "There" across the 48th character is cut off first, so it stays.
                                           IdCase{std::string(45, 'n') + "There", std::string(45, 'n') + "The"}));

struct LineEndCase {
  std::string text;
  std::string written;
};

class WithCrLfLineEndsTest : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(WithCrLfLineEndsTest, EveryLineEndIsOneCrLf) {
  EXPECT_EQ(viewer::WithCrLfLineEnds(GetParam().text), GetParam().written);
}

// A run of CRs directly before an LF shrinks to one, so CR CR LF is written as a single CR LF. A
// CR with no LF after its run is no line end and stays, like the one before b and the one at the
// end of the last row.
INSTANTIATE_TEST_SUITE_P(Table, WithCrLfLineEndsTest,
                         ::testing::Values(LineEndCase{"\n", "\r\n"}, LineEndCase{"a\r\nb", "a\r\nb"},
                                           LineEndCase{"\n\n", "\r\n\r\n"}, LineEndCase{"a\rb", "a\rb"},
                                           LineEndCase{"a\r\r\nb", "a\r\nb"}, LineEndCase{"", ""},
                                           LineEndCase{"x\n\r\n", "x\r\n\r\n"},
                                           LineEndCase{"a\r\r\r\n\rb\r", "a\r\n\rb\r"}));

struct ExportCase {
  const char* name;
  std::size_t start;
  std::size_t end;
  std::string exported;
};

std::ostream& operator<<(std::ostream& out, const ExportCase& c) { return out << c.name; }

// "The quick brown " and "fox" wrapped from one hard line, then a hard line "jumps".
const std::string kControlText = "The quick brown fox\r\njumps";
// Each pair is start and length. The wrap leaves no gap, since 0 + 16 is the next start, while
// "fox" ends at 19 and "jumps" starts at 21, past the CR LF.
const std::vector<viewer::DisplayedLine> kDisplayedLines{{0, 16}, {16, 3}, {21, 5}};

class ExportedTextTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportedTextTest, TakesTheSelectionLineByLine) {
  EXPECT_EQ(viewer::ExportedText(kControlText, GetParam().start, GetParam().end, kDisplayedLines), GetParam().exported);
}

// The end is exclusive. A break is written wherever the selection passes to the next displayed
// line, even at a wrap, which has none in the text: 10 to 18 gives "brown ", a CR LF and "fo". An
// end of 21 only touches the start of the last line, yet the break before it is written. An end
// past the text counts as the text's end.
INSTANTIATE_TEST_SUITE_P(Table, ExportedTextTest,
                         ::testing::Values(ExportCase{"WithinOneLine", 4, 9, "quick"},
                                           ExportCase{"WholeText", 0, 26, "The quick brown \r\nfox\r\njumps"},
                                           ExportCase{"AcrossAWrap", 10, 18, "brown \r\nfo"},
                                           ExportCase{"AcrossAHardBreak", 17, 23, "ox\r\nju"},
                                           ExportCase{"EndingAtTheStartOfALine", 4, 21, "quick brown \r\nfox\r\n"},
                                           ExportCase{"EmptySelection", 5, 5, ""},
                                           ExportCase{"EndPastTheText", 21, 400, "jumps"}),
                         [](const ::testing::TestParamInfo<ExportCase>& info) { return std::string(info.param.name); });

TEST(UnwrappedLinesTest, TheWholeTextOverItsHardLinesExportsUnchanged) {
  for (const std::string& text : {std::string("a\r\nbb\r\n\r\nccc"), std::string("one line"), std::string("end\r\n"),
                                  std::string("lone\rcr\r\r\nx"), std::string()}) {
    EXPECT_EQ(viewer::ExportedText(text, 0, text.size(), viewer::UnwrappedLines(text)), text);
  }
  // Starts count the line ends too: "ab" fills 0 and 1 and its CR LF 2 and 3, so the empty line
  // starts at 4 and "cde" at 6.
  const std::vector<viewer::DisplayedLine> lines = viewer::UnwrappedLines("ab\r\n\r\ncde");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].start, 4u);
  EXPECT_EQ(lines[1].length, 0u);
  EXPECT_EQ(lines[2].start, 6u);
  EXPECT_EQ(lines[2].length, 3u);
}

class AppendDumpEntryTest : public ::testing::Test {
 protected:
  testsupport::ScratchDirectory scratch_;
};

TEST_F(AppendDumpEntryTest, CreatesTheFileThenAppendsEntriesSeparatedByABlankLine) {
  const std::string dump = scratch_.Path("dump.txt");
  viewer::DumpEntry entry = SampleEntry(true);
  entry.exportedText = "bare\nlf and\r\npair\n";
  ASSERT_EQ(viewer::AppendDumpEntry(dump, entry), viewer::DumpResult::Appended);
  const std::string once = testsupport::ReadFile(dump);
  EXPECT_EQ(once, entry.FileBytes());
  ASSERT_EQ(viewer::AppendDumpEntry(dump, entry), viewer::DumpResult::Appended);
  const std::string twice = testsupport::ReadFile(dump);
  EXPECT_EQ(twice, once + once);
  // The first CR LF ends the entry's own last line and the other two are the banner's, so the
  // blank line between entries comes from the banner and not from the append.
  EXPECT_NE(twice.find("pair\r\n\r\n\r\n******* Extracted"), std::string::npos);
  EXPECT_EQ(twice.find("\r\r\n"), std::string::npos);
  for (std::size_t at = twice.find('\n'); at != std::string::npos; at = twice.find('\n', at + 1)) {
    // At offset 0 the index at - 1 below would wrap round, so the loop must stop here.
    ASSERT_GT(at, 0u);
    EXPECT_EQ(twice[at - 1], '\r') << "bare LF at " << at;
  }
}

TEST_F(AppendDumpEntryTest, KeepsWhatTheFileHeld) {
  const std::string dump = scratch_.Write("dump.txt", "earlier");
  ASSERT_EQ(viewer::AppendDumpEntry(dump, SampleEntry(false)), viewer::DumpResult::Appended);
  EXPECT_EQ(testsupport::ReadFile(dump), "earlier" + SampleEntry(false).FileBytes());
}

TEST_F(AppendDumpEntryTest, AMissingDirectoryCannotBeOpened) {
  EXPECT_EQ(viewer::AppendDumpEntry(scratch_.Path("missing/dump.txt"), SampleEntry(true)),
            viewer::DumpResult::CannotOpen);
  EXPECT_EQ(viewer::AppendDumpEntry(scratch_.Root().string(), SampleEntry(true)), viewer::DumpResult::CannotOpen);
}

TEST_F(AppendDumpEntryTest, WithoutABufferNothingIsWrittenButTheFileIsCreated) {
  const std::string dump = scratch_.Path("dump.txt");
  // The third argument supplies the buffer; a null pointer from it stands for an allocation that
  // failed.
  auto refuse = [](std::size_t) { return std::unique_ptr<char[]>(); };
  EXPECT_EQ(viewer::AppendDumpEntry(dump, SampleEntry(true), refuse), viewer::DumpResult::OutOfMemory);
  // The file is left behind empty even though the entry fails. This has to be an ASSERT, because
  // file_size throws when the file is missing.
  ASSERT_TRUE(std::filesystem::exists(dump));
  EXPECT_EQ(std::filesystem::file_size(dump), 0u);
}

TEST_F(AppendDumpEntryTest, AFullDeviceIsAWriteFailure) {
  // On Linux this device opens normally and then refuses writes for lack of space, which separates
  // CannotWrite from CannotOpen.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(viewer::AppendDumpEntry("/dev/full", SampleEntry(true)), viewer::DumpResult::CannotWrite);
}

}  // namespace
