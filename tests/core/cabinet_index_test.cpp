/*
 * Checks how the bytes of a cabinet index become folder rows, and how rows and cabinet kinds are
 * read from text. One table of index images drives two tests, one passing the bytes to
 * FolderRowsFromIndexBytes and one writing them to disk for ReadFolderRows, so both ways in must
 * give the same rows. Expected rows are written as display text, and WithBaskets adds the two
 * baskets that end each successful result. The remaining tests cover path matching, files that
 * cannot be opened, and the text forms.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cabinet/cabinet.h"
#include "tests/core/test_support.h"
#include "tools/cabinet_writer.h"

namespace {

using Rows = std::vector<std::string>;

// The literal is broken after \xAC because the escape would otherwise take the "ba" of "basket.in"
// as further hex digits.
const std::string kBasketIn =
    "Basket - IN\t\xAC"
    "basket.in";
const std::string kBasketOut =
    "Basket - OUT\t\xAC"
    "basket.out";

// An index without folders is the bare header, to which the cases append hand-made records that
// the writer would not produce.
std::string Header() { return fixtures::CabinetIndexBytes({}); }

// One raw record of exactly `size` bytes: `reference` in bytes 0-10 and `displayName` from 11,
// the rest zero, so a field can be made to fill its bytes with no zero after it.
std::string Record(const std::string& reference, const std::string& displayName, size_t size = 30) {
  std::string record = reference;
  // Pads a short reference so that the name starts at byte 11: "NEWS" gets seven zeros.
  record.resize(11, '\0');
  record += displayName;
  // Pads or cuts. At 30 bytes the name has 19, which "Photography Society" fills exactly; with a
  // size of 15, "Holidays" keeps only "Holi".
  record.resize(size, '\0');
  return record;
}

// The rows as the folder list shows them.
Rows Texts(const std::vector<cabinet::FolderRow>& rows) {
  Rows texts;
  for (const cabinet::FolderRow& row : rows) texts.push_back(row.Text());
  return texts;
}

// The baskets follow the folders, IN first, even when the index yields no folder at all.
Rows WithBaskets(Rows rows) {
  rows.push_back(kBasketIn);
  rows.push_back(kBasketOut);
  return rows;
}

struct IndexCase {
  const char* name;
  std::string bytes;
  Rows rows;  // before the two basket rows
};

// Strings with a zero inside are built with an explicit length, since construction from a plain
// literal would stop at the zero and the case would test nothing. Records hold the reference first
// but rows show the name first, so a record cut to 4 bytes gives an empty name, a tab and "FOLD".
std::vector<IndexCase> IndexCases() {
  return {
      {"no file header at all", "", {}},
      {"shorter than its header", Header().substr(0, 12), {}},
      {"only the header", Header(), {}},
      {"records in index order",
       fixtures::CabinetIndexBytes({{"NEWS", "Newsletters"}, {"FOLDER01ABC", "Club Meetings"}}),
       {"Newsletters\tNEWS", "Club Meetings\tFOLDER01ABC"}},
      {"an empty slot yields no row, whatever its name",
       fixtures::CabinetIndexBytes({{"", "Deleted Folder"}, {"NEWS", "News"}}),
       {"News\tNEWS"}},
      {"a field ends at its first zero byte",
       Header() + Record(std::string("AB\0CD", 5), std::string("Tri\0ps", 6)),
       {"Tri\tAB"}},
      {"a full reference and a full name are taken whole",
       Header() + Record("FOLDER01ABC", "Photography Society"),
       {"Photography Society\tFOLDER01ABC"}},
      {"bytes are kept as they are",
       Header() + Record("CAF\xC9", "Caf\xE9 \xACtalk\t!"),
       {"Caf\xE9 \xACtalk\t!\tCAF\xC9"}},
      {"a short last record inside the name", Header() + Record("FOLDER01ABC", "Holidays", 15), {"Holi\tFOLDER01ABC"}},
      {"a short last record inside the reference", Header() + Record("FOLDER01ABC", "Holidays", 4), {"\tFOLD"}},
      // The bytes of the record before must not show through the missing part of a short one.
      {"a short record after a full one",
       Header() + Record("TRAVEL", "Travel Plans") + Record("NOTES", "", 5),
       {"Travel Plans\tTRAVEL", "\tNOTES"}},
      {"a short last record that is an empty slot",
       Header() + Record("NEWS", "News") + Record("", "Old", 20),
       {"News\tNEWS"}},
  };
}

TEST(CabinetIndexTest, RowsFromIndexBytesFollowTheRecords) {
  for (const IndexCase& c : IndexCases()) {
    EXPECT_EQ(Texts(cabinet::FolderRowsFromIndexBytes(c.bytes)), WithBaskets(c.rows)) << c.name;
  }
}

class CabinetIndexFileTest : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so files written by one test are not
  // seen by another.
  testsupport::ScratchDirectory scratch_;
};

TEST_F(CabinetIndexFileTest, RowsFromAFileMatchRowsFromItsBytes) {
  for (const IndexCase& c : IndexCases()) {
    // Each case overwrites the same file, so a longer index from the case before must not leave
    // bytes behind.
    const std::string index = scratch_.Write("cabinet.dat", c.bytes);
    std::vector<cabinet::FolderRow> rows;
    // An empty or cut-off index is no error: the read reports None and the baskets are still
    // there.
    EXPECT_EQ(cabinet::ReadFolderRows(index, rows), cabinet::IndexError::None) << c.name;
    EXPECT_EQ(Texts(rows), WithBaskets(c.rows)) << c.name;
  }
}

TEST_F(CabinetIndexFileTest, TheIndexPathIsADosPath) {
  scratch_.Write("Client/Cab/cabinet.dat", fixtures::CabinetIndexBytes({{"NEWS", "News"}}));
  std::vector<cabinet::FolderRow> rows;
  // The path differs from the one on disk in case and in the dot after CAB, and must still find
  // the file.
  EXPECT_EQ(cabinet::ReadFolderRows(scratch_.Path("CLIENT/CAB./CABINET.DAT"), rows), cabinet::IndexError::None);
  EXPECT_EQ(Texts(rows), WithBaskets({"News\tNEWS"}));
}

TEST_F(CabinetIndexFileTest, AnIndexThatCannotBeOpenedLeavesNoRows) {
  std::filesystem::create_directories(scratch_.Root() / "directory.dat");
  for (const char* path : {"missing.dat", "default", "directory.dat", "missing/cabinet.dat"}) {
    // The list starts with a stale row to show that a failed read clears it; not even the baskets
    // are added.
    std::vector<cabinet::FolderRow> rows{{"left", "over"}};
    EXPECT_EQ(cabinet::ReadFolderRows(scratch_.Path(path), rows), cabinet::IndexError::CannotOpen) << path;
    EXPECT_TRUE(rows.empty()) << path;
  }
}

TEST(FolderRowTest, RowIsNameTabReferenceAndItsNameEndsAtTheFirstTab) {
  EXPECT_EQ((cabinet::FolderRow{"Club Meetings", "FOLDER01ABC"}).Text(), "Club Meetings\tFOLDER01ABC");
  // Text does not escape tabs, so a name that contains one does not survive the way back:
  // "Two\ttabs\there" gives the name "Two" and the reference "tabs\there". Without a tab the whole
  // text is the name and the reference is empty, which ResolveFolderDirectory refuses.
  const struct {
    std::string text;
    cabinet::FolderRow row;
  } cases[] = {
      {"Club Meetings\tFOLDER01ABC", {"Club Meetings", "FOLDER01ABC"}},
      {kBasketIn,
       {"Basket - IN",
        "\xAC"
        "basket.in"}},
      {"\tNOTES", {"", "NOTES"}},
      {"No tab", {"No tab", ""}},
      {"Two\ttabs\there", {"Two", "tabs\there"}},
  };
  for (const auto& c : cases) {
    const cabinet::FolderRow row = cabinet::FolderRowFromText(c.text);
    EXPECT_EQ(row.displayName, c.row.displayName) << c.text;
    EXPECT_EQ(row.reference, c.row.reference) << c.text;
  }
}

// Case, a longer word and a trailing space each break the match, and a word that matches none of
// the kinds falls back to Aux without an error.
TEST(CabinetKindTest, TheStoredWordIsComparedExactly) {
  struct Case {
    const char* word;
    cabinet::CabinetKind kind;
  } cases[] = {
      {"Main", cabinet::CabinetKind::Main},         {"Alias", cabinet::CabinetKind::Alias},
      {"Reserved", cabinet::CabinetKind::Reserved}, {"Aux", cabinet::CabinetKind::Aux},
      {"main", cabinet::CabinetKind::Aux},          {"Mainframe", cabinet::CabinetKind::Aux},
      {"Main ", cabinet::CabinetKind::Aux},         {"", cabinet::CabinetKind::Aux},
  };
  for (const Case& c : cases) {
    const cabinet::CabinetKind kind = cabinet::CabinetKindFromWord(c.word);
    EXPECT_EQ(kind, c.kind) << '"' << c.word << '"';
  }
}

}  // namespace
