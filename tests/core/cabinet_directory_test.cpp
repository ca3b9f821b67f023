/*
 * Checks the two steps that lead from an index path to a folder on disk. CabinetDirectory cuts the
 * index path down to a prefix, and ResolveFolderDirectory joins that prefix with the reference of
 * a row, or returns kNoFolderDirectory when the reference has no acceptable place. Most tests
 * compare strings alone and need no files. The last one builds a real tree, reads its index and
 * asks dosfs whether the resolved paths are directories.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cabinet/cabinet.h"
#include "platform/dosfs/dosfs.h"
#include "tests/core/test_support.h"
#include "tools/cabinet_writer.h"

namespace {

// Cases are written with backslashes, as on DOS; this puts in the platform's separator.
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '\\', dosfs::kSeparator);
  return path;
}

// The separator stays on the result, so a name can be appended to it directly. A path without a
// separator comes back whole: "cabinet.dat" stays "cabinet.dat", a value that the refusal cases
// below feed to ResolveFolderDirectory.
TEST(CabinetDirectoryTest, IsTheIndexPathUpToItsLastSeparator) {
  struct Case {
    const char* indexPath;
    const char* directory;
  } cases[] = {
      {"C:\\CLIENT\\CAB\\cabinet.dat", "C:\\CLIENT\\CAB\\"},
      {"C:\\cabinet.dat", "C:\\"},
      {"\\cabinet.dat", "\\"},
      {"C:\\CLIENT\\CAB\\", "C:\\CLIENT\\CAB\\"},
      {"cabinet.dat", "cabinet.dat"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cabinet::CabinetDirectory(Native(c.indexPath)), Native(c.directory)) << c.indexPath;
  }
}

// The first eight bytes are the name and the rest the extension, so "ABCDEFGHI" gives
// "ABCDEFGH.I". The dot is added even when nothing follows it, as in "NEWS.". A 0xAC byte marks a
// basket only at the start of a reference; at the end of "CAF\xC9\xAC" it is an ordinary byte.
TEST(ResolveFolderDirectoryTest, SplitsTheReferenceAsEightDotThree) {
  struct Case {
    const char* reference;
    const char* directory;
  } cases[] = {
      {"FOLDER01ABC", "C:\\CLIENT\\CAB\\FOLDER01.ABC"},
      {"NEWS", "C:\\CLIENT\\CAB\\NEWS."},
      {"ABCDEFGH", "C:\\CLIENT\\CAB\\ABCDEFGH."},
      {"ABCDEFGHI", "C:\\CLIENT\\CAB\\ABCDEFGH.I"},
      {"A", "C:\\CLIENT\\CAB\\A."},
      {"CAF\xC9\xAC", "C:\\CLIENT\\CAB\\CAF\xC9\xAC."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cabinet::ResolveFolderDirectory(Native("C:\\CLIENT\\CAB\\"), cabinet::FolderRow{"Folder", c.reference}),
              Native(c.directory))
        << c.reference;
  }
}

TEST(ResolveFolderDirectoryTest, BasketsLieInTheParentOfTheCabinetDirectory) {
  // An index without folders still yields the two basket rows, IN before OUT, so rows[0] and
  // rows[1] can be taken from an otherwise empty cabinet.
  const std::vector<cabinet::FolderRow> rows = cabinet::FolderRowsFromIndexBytes(fixtures::CabinetIndexBytes({}));
  // The loop below indexes both rows, so a wrong count has to end the test here.
  ASSERT_EQ(rows.size(), 2u);
  struct Case {
    const char* cabinetDirectory;
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\CLIENT\\CAB\\", "C:\\CLIENT\\basket.in", "C:\\CLIENT\\basket.out"},
      {"C:\\CAB\\", "C:\\basket.in", "C:\\basket.out"},
      {"\\CAB\\", "\\basket.in", "\\basket.out"},
      // A root has no parent: the baskets lie beside the index, in the root itself.
      {"C:\\", "C:\\basket.in", "C:\\basket.out"},
      {"\\", "\\basket.in", "\\basket.out"},
  };
  for (const Case& c : cases) {
    // The last component is dropped before the reference is joined without its 0xAC mark:
    // "C:\CLIENT\CAB\" becomes "C:\CLIENT\" and then "C:\CLIENT\basket.in". Basket names are not
    // split as eight and three.
    EXPECT_EQ(cabinet::ResolveFolderDirectory(Native(c.cabinetDirectory), rows[0]), Native(c.in)) << c.cabinetDirectory;
    EXPECT_EQ(cabinet::ResolveFolderDirectory(Native(c.cabinetDirectory), rows[1]), Native(c.out))
        << c.cabinetDirectory;
  }
}

TEST(ResolveFolderDirectoryTest, FoldersWithoutADirectoryOfTheirOwnGetNone) {
  struct Case {
    const char* cabinetDirectory;
    // Row text in the form name, tab, reference. Some literals below are broken after \xAC because
    // a hex escape swallows the hex digits that follow it: the "ba" of "basket.in" or the "D" of
    // "D:" would become part of the escape.
    std::string row;
  } cases[] = {
      // A cabinet directory that is neither a root nor has a parent in its path, and a root
      // with a basket reference that would leave it.
      {"cabinet.dat",
       "Basket - IN\t\xAC"
       "basket.in"},
      {"CAB\\",
       "Basket - IN\t\xAC"
       "basket.in"},
      {"C:\\", "Sibling up\t\xAC.."},
      // References from the index that would reach outside the cabinet directory.
      {"C:\\CLIENT\\CAB\\", "Up\t.."},
      {"C:\\CLIENT\\CAB\\", "Up twice\t..\\..\\WINDOWS"},
      {"C:\\CLIENT\\CAB\\", "Forward\t../OTHER"},
      {"C:\\CLIENT\\CAB\\", "Backward\tA\\B"},
      {"C:\\CLIENT\\CAB\\", "Absolute\t\\WINDOWS"},
      {"C:\\CLIENT\\CAB\\", "Absolute\t/etc"},
      {"C:\\CLIENT\\CAB\\", "Drive\tD:NEWS"},
      {"C:\\CLIENT\\CAB\\", "Drive\tD:\\NEWS"},
      {"C:\\CLIENT\\CAB\\", "Itself\t."},         // would become "..", the parent
      {"C:\\CLIENT\\CAB\\", "Dotted\tABCDEFG."},  // would become "ABCDEFG.."
      {"C:\\CLIENT\\CAB\\", "Dots split\tABCDEFG..X"},
      {"C:\\CLIENT\\CAB\\", "Empty\t"},
      {"C:\\CLIENT\\CAB\\", "No tab at all"},
      {"C:\\CLIENT\\CAB\\", "Sibling up\t\xAC.."},
      {"C:\\CLIENT\\CAB\\",
       "Sibling path\t\xAC"
       "basket.in\\..\\..\\WINDOWS"},
      {"C:\\CLIENT\\CAB\\",
       "Sibling drive\t\xAC"
       "D:"},
      {"C:\\CLIENT\\CAB\\", "Sibling itself\t\xAC"},
  };
  for (const Case& c : cases) {
    // The row is passed without Native, so both kinds of slash and the drive colon must be refused
    // whatever the platform's separator is. Dots are judged with the added one in mind:
    // "ABCDEFG..X" would split into "ABCDEFG." and ".X", giving "ABCDEFG...X".
    EXPECT_EQ(cabinet::ResolveFolderDirectory(Native(c.cabinetDirectory), cabinet::FolderRowFromText(c.row)),
              cabinet::kNoFolderDirectory)
        << c.cabinetDirectory << " " << c.row;
  }
}

TEST(ResolveFolderDirectoryTest, NoFolderDirectoryCannotBeEntered) {
  // The value must fail in each of these calls, so that a caller who passes it on unchecked gets
  // an error and not the listing of some other directory.
  EXPECT_FALSE(dosfs::IsDirectory(cabinet::kNoFolderDirectory));
  EXPECT_FALSE(dosfs::ChangeDirectory(cabinet::kNoFolderDirectory));
  EXPECT_TRUE(dosfs::ForEachFile(cabinet::kNoFolderDirectory, [](const std::string&) {}).Failed());
}

// A cabinet laid out on disk as the client keeps it: every row of its index resolves to the
// directory that holds the folder, and a reference aimed outside reaches nothing.
TEST(ResolveFolderDirectoryTest, EveryRowOfACabinetOnDiskFindsItsDirectory) {
  const testsupport::ScratchDirectory scratch;
  // The names on disk have no trailing dot, while the resolver returns "NEWS." and "ABCDEFGH.", so
  // dosfs has to match them by DOS rules. OUTSIDE really exists, which shows that the references
  // below are refused for their form and not because the target is absent.
  for (const char* directory : {"CAB/FOLDER01.ABC", "CAB/NEWS", "CAB/ABCDEFGH", "basket.in", "basket.out", "OUTSIDE"}) {
    std::filesystem::create_directories(scratch.Root() / directory);
  }
  // The reference "news" is in lower case and its directory in upper case, so finding it also
  // depends on a match that ignores case.
  const std::string indexPath =
      scratch.Write("CAB/cabinet.dat",
                    fixtures::CabinetIndexBytes({{"FOLDER01ABC", "Club"}, {"news", "News"}, {"ABCDEFGH", "Letters"}}));
  std::vector<cabinet::FolderRow> rows;
  ASSERT_EQ(cabinet::ReadFolderRows(indexPath, rows), cabinet::IndexError::None);
  // Three folders and the two baskets; without this count, a missing row would go unnoticed by the
  // loop.
  ASSERT_EQ(rows.size(), 5u);
  const std::string cabinetDirectory = cabinet::CabinetDirectory(indexPath);
  for (const cabinet::FolderRow& row : rows) {
    EXPECT_TRUE(dosfs::IsDirectory(cabinet::ResolveFolderDirectory(cabinetDirectory, row))) << row.Text();
  }
  // The second reference would lead back to the existing CAB directory, yet it is refused as well:
  // a basket reference may not contain a path, wherever that path ends.
  for (const char* reference : {"../OUTSIDE",
                                "\xAC"
                                "OUTSIDE/../CAB"}) {
    EXPECT_EQ(cabinet::ResolveFolderDirectory(cabinetDirectory, cabinet::FolderRow{"Escape", reference}),
              cabinet::kNoFolderDirectory)
        << reference;
  }
}

}  // namespace
