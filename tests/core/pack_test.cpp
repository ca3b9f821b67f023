// The pack: a search answered from it gives the scan's callbacks, rows and fields, and a pack
// that is stale, damaged or of another version is never believed.
#include "search/pack.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "cabinet/cabinet.h"
#include "platform/dosfs/dosfs.h"
#include "search/file_search.h"
#include "search/folder_listings.h"
#include "search/pack_location.h"
#include "search/pack_testing.h"
#include "search/parallel_search.h"
#include "tests/core/test_support.h"
#include "tools/cabinet_writer.h"

namespace {

using search::Connector;
using search::FieldCode;
using testsupport::Query;
using testsupport::Term;

std::string Located(const cabinet::FieldText& field) {
  return field.located ? "[" + std::string(field.text) + "]" : "-";
}

// Every callback, and every field of every match, as the export would see them.
class Transcript : public search::SearchObserver {
 public:
  void FolderStarted(const std::string& name) override { events.push_back("folder " + name); }
  bool EnterDirectory(const std::string& directory) override { return dosfs::IsDirectory(directory); }
  void FromPack() override {
    ++fromPack;
    if (onFromPack) onFromPack();
  }
  void FileStarted() override { events.push_back("file"); }
  bool FileFailed(const std::string&, const std::string& name, const dosfs::ReadFailure& failure) override {
    events.push_back("failed " + name + ": " + failure.Reason());
    return true;
  }
  bool AddRow(const std::string& row, const search::FoundMessage& message) override {
    const search::MessageTexts& t = message.texts;
    events.push_back(row + " | type " + std::to_string(message.recordType) + " " + Located(t.authorName) +
                     Located(t.authorAddress) + Located(t.recipientName) + Located(t.recipientAddress) +
                     Located(t.text));
    return true;
  }
  void FileDone(int done, int count) override {
    events.push_back("done " + std::to_string(done) + "/" + std::to_string(count));
  }
  void FolderDone(int done, int count, int files) override {
    events.push_back("folder done " + std::to_string(done) + "/" + std::to_string(count) + " " + std::to_string(files));
  }

  std::vector<std::string> events;
  int fromPack = 0;
  std::function<void()> onFromPack;  // called as a folder is answered from the pack
};

fixtures::Message Mail(int recordType, const std::string& subject, const std::string& text) {
  fixtures::Message message = testsupport::FiguresMessage(recordType);
  message.subject = subject;
  message.text = text;
  return message;
}

class PackTest : public testing::Test {
 protected:
  // ALPHA: every kind of file; BETA: plain mails; EMPTY: none.
  void SetUp() override {
    std::filesystem::remove_all(scratch_.Path("CAB"));
    index_ = scratch_.Write("CAB/cabinet.dat",
                            fixtures::CabinetIndexBytes({{"ALPHA", "Alpha"}, {"BETA", "Beta"}, {"EMPTY", "Empty"}}));
    scratch_.Write("CAB/ALPHA/MAIL1.MSG", fixtures::MessageFileBytes(Mail(1, "Budget plans", "the budget for bob")));
    scratch_.Write("CAB/ALPHA/MAIL5.MSG", fixtures::MessageFileBytes(Mail(5, "Caf\xE9 news", "a caf\xE9 text")));
    scratch_.Write("CAB/ALPHA/MAIL6.MSG", fixtures::MessageFileBytes(Mail(6, "Six", "text of six, budget")));
    scratch_.Write("CAB/ALPHA/TYPE4.MSG", fixtures::MessageFileBytes(Mail(4, "Four", "")));
    scratch_.Write("CAB/ALPHA/THREAD.MSG", testsupport::ClubNewsThreadBytes());
    scratch_.Write("CAB/ALPHA/NOTES.TXT", "budget notes, not a message file");
    std::string passedOver = fixtures::MessageFileBytes(Mail(1, "budget", "budget"));
    passedOver[9] = '\xFF';
    scratch_.Write("CAB/ALPHA/TYPE255.MSG", passedOver);
    for (int i = 0; i < 5; ++i)
      scratch_.Write("CAB/BETA/M" + std::to_string(i) + ".MSG",
                     fixtures::MessageFileBytes(Mail(1, "Mail " + std::to_string(i), i % 2 ? "budget" : "other")));
    std::filesystem::create_directories(scratch_.Path("CAB/EMPTY"));
    Settle();
  }

  // A pack is written only of files last changed a moment before the listing.
  static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(80)); }

  // The run of `query` on `threads`, through the pack when `withPack`; the pack is finished.
  // `onFromPack`: called when a folder is answered from the pack; `rows`: the folders searched,
  // when not every one.
  Transcript Run(const search::QueryList& query, int threads, bool withPack, bool everyMessage = false,
                 const std::function<void()>& onFromPack = {}, std::vector<cabinet::FolderRow> rows = {}) {
    search::SearchRequest request;
    request.query = query;
    request.everyMessage = everyMessage;
    request.eachThreadMessage = everyMessage;
    request.filesByName = byName_;
    request.cabinetDirectory = cabinet::CabinetDirectory(index_);
    request.folderRows = {{"Alpha", "ALPHA"}, {"Beta", "BETA"}, {"Empty", "EMPTY"}};
    if (!rows.empty()) request.folderRows = rows;
    search::Pack pack(packPath_, index_);
    if (withPack) request.pack = &pack;
    std::optional<search::FolderListings> listings;
    if (listAhead_) request.listings = &listings.emplace(request, 2);
    Transcript transcript;
    transcript.onFromPack = onFromPack;
    std::int16_t stop = 0;
    search::RunInParallel(request, threads, stop, transcript);
    std::string error;
    EXPECT_TRUE(pack.Finish(error)) << error;
    return transcript;
  }

  std::string PackBytes() const { return testsupport::ReadFile(packPath_); }
  void WritePack(const std::string& bytes) const { ASSERT_TRUE(fixtures::WriteBytes(packPath_, bytes)); }

  testsupport::ScratchDirectory scratch_;
  std::string index_;
  bool byName_ = false;     // the files of a folder by name, not in the directory's order
  bool listAhead_ = false;  // the listings taken ahead of the one-thread walk
  const std::string packPath_ = scratch_.Path("cache/cabinet.pack");
  const search::QueryList budget_ = Query({Term(FieldCode::MessageText, "budget")});
};

TEST_F(PackTest, AnswersEveryQueryAsTheScanOnAnyThreads) {
  const std::vector<search::QueryList> queries = {
      budget_,
      Query({Term(FieldCode::Subject, "news")}),  // a thread taken whole
      Query({Term(FieldCode::AuthorName, "author 2", testsupport::kCaseSensitive)}),
      Query({Term(FieldCode::AuthorName, "Author 2", testsupport::kCaseSensitive)}),
      Query({Term(FieldCode::RecipientAddress, "reader")}),
      Query({Term(FieldCode::MessageText, "error")}),  // the sentinel of a field not carried
      Query({Term(FieldCode::MessageText, "caf\xE9", testsupport::kWholeWords)}),
      Query({Term(FieldCode::MessageText, "CAF\xC9")}),
      Query({Term(FieldCode::MessageText, "x", testsupport::kDoesNotContain)}),
      Query({Term(FieldCode::Subject, "budget", 0, Connector::Not), Term(FieldCode::AuthorAddress, "bo@")}),
      Query({Term(FieldCode::RecipientName, "Ann", 0, Connector::Or), Term(FieldCode::MessageText, "message 3")}),
  };
  Run(budget_, 1, true);  // writes the pack
  ASSERT_FALSE(PackBytes().empty());
  for (std::size_t q = 0; q < queries.size(); ++q) {
    for (int threads : {1, 3}) {
      const Transcript scan = Run(queries[q], threads, false);
      const Transcript packed = Run(queries[q], threads, true);
      EXPECT_EQ(packed.events, scan.events) << "query " << q << ", " << threads << " threads";
      EXPECT_EQ(packed.fromPack, 3) << "query " << q << ", " << threads << " threads";
    }
  }
  // An export takes every message, each of a thread on its own.
  const Transcript scan = Run(search::QueryList(), 2, false, true);
  const Transcript packed = Run(search::QueryList(), 2, true, true);
  EXPECT_EQ(packed.events, scan.events);
  EXPECT_EQ(packed.fromPack, 3);
  EXPECT_GT(scan.events.size(), 30u);
}

// A pack written by a run that took the files by name serves one that takes the directory's
// order, and the other way round, each with its own order's rows.
TEST_F(PackTest, AnswersInTheOrderAskedWhateverOrderThePackHolds) {
  for (bool writtenByName : {false, true}) {
    std::filesystem::remove(packPath_);
    byName_ = writtenByName;
    Run(budget_, 1, true);
    byName_ = !writtenByName;
    for (int threads : {1, 3}) {
      const Transcript scan = Run(budget_, threads, false);
      const Transcript packed = Run(budget_, threads, true);
      EXPECT_EQ(packed.events, scan.events) << writtenByName << threads;
      EXPECT_EQ(packed.fromPack, 3) << writtenByName << threads;
    }
  }
}

// Each change leaves the changed folder to the scan, which writes its part again: the next run
// answers every folder from the pack, with the rows of a scan.
TEST_F(PackTest, AChangedFolderIsScannedAndItsPartWrittenAgain) {
  struct Case {
    const char* change;
    std::function<void()> make;
    int foldersFromPack;  // of the one-thread run right after the change
  } cases[] = {
      {"a file added",
       [this] { scratch_.Write("CAB/BETA/NEW.MSG", fixtures::MessageFileBytes(Mail(1, "New", "budget"))); }, 2},
      {"a file removed", [this] { std::filesystem::remove(scratch_.Path("CAB/BETA/M1.MSG")); }, 2},
      {"the same size, the time put back",
       [this] {
         const std::string path = scratch_.Path("CAB/BETA/M2.MSG");
         struct stat before;
         ASSERT_EQ(::stat(path.c_str(), &before), 0);
         std::string bytes = testsupport::ReadFile(path);
         const std::size_t at = bytes.rfind("other");
         ASSERT_NE(at, std::string::npos);
         bytes.replace(at, 5, "budge");  // the same size
         scratch_.Write("CAB/BETA/M2.MSG", bytes);
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       },
       2},
      {"a folder emptied",
       [this] {
         for (const auto& entry : std::filesystem::directory_iterator(scratch_.Path("CAB/BETA")))
           std::filesystem::remove(entry.path());
       },
       2},
      {"the index rewritten", [this] { scratch_.Write("CAB/cabinet.dat", testsupport::ReadFile(index_)); }, 0},
  };
  const search::QueryList query = Query({Term(FieldCode::MessageText, "budge")});
  for (const Case& c : cases) {
    for (int threads : {1, 3}) {
      SCOPED_TRACE(std::string(c.change) + ", " + std::to_string(threads) + " threads");
      SetUp();
      std::filesystem::remove(packPath_);
      Run(query, 1, true);
      EXPECT_EQ(Run(query, 1, true).fromPack, 3);
      c.make();
      Settle();
      const Transcript scan = Run(query, 1, false);
      const Transcript packed = Run(query, threads, true);
      EXPECT_EQ(packed.events, scan.events);
      if (threads == 1) {
        EXPECT_EQ(packed.fromPack, c.foldersFromPack);
      }
      // The part written again holds the folder as it is now.
      const Transcript again = Run(query, 1, true);
      EXPECT_EQ(again.events, scan.events);
      EXPECT_EQ(again.fromPack, 3);
    }
  }
}

// A damaged record is read from disk, its part dropped and written again by the next run: also
// when a run that wrote another folder again first copied the damaged part into a new pack, each
// record with the checksum it was written with.
TEST_F(PackTest, ADamagedRecordIsReadFromDiskAndThePackMended) {
  for (bool copiedFirst : {false, true}) {
    for (int threads : {1, 3}) {
      SCOPED_TRACE(std::string(copiedFirst ? "copied first, " : "") + std::to_string(threads) + " threads");
      SetUp();
      std::filesystem::remove(packPath_);
      Run(budget_, threads, true);
      std::string damaged = PackBytes();
      const std::size_t text = damaged.find("the budget for bob");
      ASSERT_NE(text, std::string::npos);
      damaged[text + 4] = 'B';  // "the Budget for bob": a scan finds "budget" there, the pack would not
      WritePack(damaged);
      if (copiedFirst) {
        scratch_.Write("CAB/BETA/NEW.MSG", fixtures::MessageFileBytes(Mail(1, "New", "budget")));
        Settle();
        EXPECT_EQ(Run(budget_, threads, true, false, {}, {{"Beta", "BETA"}}).fromPack, 0);
        ASSERT_NE(PackBytes().find("the Budget for bob"), std::string::npos) << "Alpha's part was not copied";
      }
      const Transcript scan = Run(budget_, threads, false);
      const Transcript packed = Run(budget_, threads, true);
      EXPECT_EQ(packed.events, scan.events);
      // The damaged part is left out, and the next run writes it again.
      EXPECT_EQ(PackBytes().find("the Budget for bob"), std::string::npos);
      Run(budget_, threads, true);
      const Transcript mended = Run(budget_, threads, true);
      EXPECT_EQ(mended.events, scan.events);
      EXPECT_EQ(mended.fromPack, 3);
    }
  }
}

// The pack written by several threads, whose records of one folder lie apart among the others',
// answers as the scan on any threads.
TEST_F(PackTest, APackWrittenByThreadsAnswersAsTheScan) {
  for (int writers : {2, 3, 5}) {
    std::filesystem::remove(packPath_);
    Run(budget_, writers, true);
    for (int threads : {1, 3}) {
      const Transcript scan = Run(budget_, threads, false);
      const Transcript packed = Run(budget_, threads, true);
      EXPECT_EQ(packed.events, scan.events) << writers << " writers, " << threads << " threads";
      EXPECT_EQ(packed.fromPack, 3) << writers << " writers, " << threads << " threads";
    }
  }
}

// The pack cut short under a run that reads it (the first folder answered from it, then every
// other): the records it no longer holds, and the folders whose manifests went with them, are
// read from disk, and the pack is mended.
TEST_F(PackTest, APackCutShortWhileReadIsReadFromDisk) {
  for (int threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    std::filesystem::remove(packPath_);
    Run(budget_, 1, true);
    const std::size_t cut = PackBytes().find("the budget for bob") + 4;
    const Transcript scan = Run(budget_, threads, false);
    bool cutShort = false;
    const Transcript packed = Run(budget_, threads, true, false, [&] {
      if (!cutShort) std::filesystem::resize_file(packPath_, cut);
      cutShort = true;
    });
    EXPECT_TRUE(cutShort);
    EXPECT_EQ(packed.events, scan.events);
    Run(budget_, 1, true);
    const Transcript mended = Run(budget_, threads, true);
    EXPECT_EQ(mended.events, scan.events);
    EXPECT_EQ(mended.fromPack, 3);
  }
}

TEST_F(PackTest, APackNotToBeBelievedIsWrittenAgain) {
  Run(budget_, 1, true);
  const std::string good = PackBytes();
  struct Case {
    const char* what;
    std::function<void(std::string&)> spoil;
  } cases[] = {
      {"another version", [](std::string& pack) { pack[8] = static_cast<char>(search::kPackVersion + 1); }},
      {"a damaged header", [](std::string& pack) { pack[20] ^= 0x01; }},
      {"a damaged manifest", [](std::string& pack) { pack[pack.find("M3.MSG")] = 'N'; }},
      {"cut short", [](std::string& pack) { pack.resize(pack.size() / 2); }},
      {"not a pack", [](std::string& pack) { pack = "QRXPACK\n"; }},
  };
  const Transcript scan = Run(budget_, 1, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string spoilt = good;
    c.spoil(spoilt);
    WritePack(spoilt);
    const Transcript run = Run(budget_, 1, true);
    EXPECT_EQ(run.events, scan.events);
    EXPECT_LT(run.fromPack, 3);
    EXPECT_EQ(Run(budget_, 1, true).fromPack, 3);
    EXPECT_EQ(PackBytes().substr(8, 4), good.substr(8, 4));
  }
}

// The window's one-thread walk with its listings taken ahead: the scan's rows and callbacks,
// from the pack, and after a change the changed folder scanned and its part written again.
TEST_F(PackTest, ListingsTakenAheadAnswerAsTheScan) {
  listAhead_ = true;
  std::filesystem::remove(packPath_);
  const Transcript scan = Run(budget_, 1, false);
  EXPECT_EQ(Run(budget_, 1, true).events, scan.events);
  const Transcript packed = Run(budget_, 1, true);
  EXPECT_EQ(packed.events, scan.events);
  EXPECT_EQ(packed.fromPack, 3);
  scratch_.Write("CAB/BETA/NEW.MSG", fixtures::MessageFileBytes(Mail(1, "New", "budget")));
  Settle();
  const Transcript changedScan = Run(budget_, 1, false);
  const Transcript changed = Run(budget_, 1, true);
  EXPECT_EQ(changed.events, changedScan.events);
  EXPECT_EQ(changed.fromPack, 2);
  const Transcript again = Run(budget_, 1, true);
  EXPECT_EQ(again.events, changedScan.events);
  EXPECT_EQ(again.fromPack, 3);
}

TEST_F(PackTest, AFileChangedJustBeforeTheListingKeepsItsFolderOutOfThePack) {
  std::filesystem::remove(packPath_);
  scratch_.Write("CAB/BETA/M0.MSG", fixtures::MessageFileBytes(Mail(1, "Mail 0", "fresh")));
  Run(budget_, 1, true);
  EXPECT_EQ(Run(budget_, 1, true).fromPack, 2);  // Beta waits for the next run
  Settle();
  Run(budget_, 1, true);
  EXPECT_EQ(Run(budget_, 1, true).fromPack, 3);
}

std::uint64_t ChecksumOf(const std::string& bytes) {
  search::PackChecksum checksum;
  checksum.Add(bytes.data(), bytes.size());
  return checksum.Value();
}

// The checksum is one function of the bytes on every build and processor, however they are
// given, and any changed, moved or added byte changes it.
TEST(PackChecksum, OneValueForTheBytesAndAnotherForAnyChange) {
  std::string bytes(70000, '\0');
  std::uint64_t seed = 1;
  for (char& c : bytes) {
    seed = seed * 6364136223846793005 + 1442695040888963407;
    c = static_cast<char>(seed >> 56);
  }
  for (std::size_t size : {0, 1, 7, 8, 63, 64, 65, 127, 128, 1000, 4096, 69990}) {
    for (std::size_t offset : {0, 1, 3}) {
      SCOPED_TRACE(std::to_string(size) + " bytes at " + std::to_string(offset));
      const std::string piece = bytes.substr(offset, size);
      const std::uint64_t value = ChecksumOf(piece);
      EXPECT_EQ(value, search::PortableChecksumOf(bytes.data() + offset, size));
      // In pieces of any sizes.
      search::PackChecksum pieces;
      for (std::size_t at = 0, step = 1; at < size; at += step, step = step * 3 % 97 + 1)
        pieces.Add(piece.data() + at, std::min(step, size - at));
      EXPECT_EQ(pieces.Value(), value);
      if (size == 0) continue;
      for (std::size_t at : {std::size_t{0}, size / 2, size - 1}) {
        std::string changed = piece;
        changed[at] = static_cast<char>(changed[at] ^ 0x80);
        EXPECT_NE(ChecksumOf(changed), value) << "byte " << at;
      }
      EXPECT_NE(ChecksumOf(piece + '\0'), value);
    }
  }
  // Two blocks that trade places, and a lane's word that moves to the next lane.
  const std::string a = bytes.substr(0, 64), b = bytes.substr(64, 64);
  EXPECT_NE(ChecksumOf(a + b), ChecksumOf(b + a));
  EXPECT_NE(ChecksumOf(std::string(8, '\0') + a.substr(0, 56)), ChecksumOf(a.substr(0, 56) + std::string(8, '\0')));
}

// A folder's files by name come in std::string's order, whatever their first eight bytes share.
TEST(SortByName, TheOrderOfTheNamesAsStrings) {
  const std::vector<std::string> names = {
      "M0000041.MSG", "M0000001.MSG",  "M0000001.MS", "M0000001.MSGX",
      "M000000",      "M0000000",      "M",           "",
      "m0000001.msg", "\xE9t\xE9.MSG", "\x7F",        "\x80",
      "ABCDEFGH",     "ABCDEFGH1",     "ABCDEFG",     "ABCDEFGG\xFF",
      "ABCDEFGH0",    "ABCDEFGH\x01",  "A B",         "A",
  };
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> sorted = names;
  search::SortByName(sorted);
  EXPECT_EQ(sorted, expected);
  std::vector<dosfs::ListedFile> files;
  for (std::size_t i = 0; i < names.size(); ++i) files.push_back({names[i], {i, 0, 0}});
  search::SortByName(files);
  ASSERT_EQ(files.size(), expected.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i].name, expected[i]);
    EXPECT_EQ(names[files[i].stamp.size], files[i].name);  // each name keeps its own stamp
  }
}

TEST(PackPlace, CacheDirectoryAndItsLimits) {
  EXPECT_EQ(search::PackDirectory("/given"), "/given");
  EXPECT_EQ(search::PackPath("/c", "/x/CAB/cabinet.dat"), "/c/" + search::PackFileName("/x/CAB/cabinet.dat"));
  EXPECT_NE(search::PackFileName("/x/CAB/cabinet.dat"), search::PackFileName("/y/CAB/cabinet.dat"));
  // The name every version has given this cabinet's pack: a pack of another version is written
  // over, never left beside the new one.
  EXPECT_EQ(search::PackFileName("/tmp/bc/CAB/cabinet.dat"), "97048a06125e0eb4.pack");
  struct Case {
    const char* directory;
    bool refused;
  } cases[] = {
      {"/x/CAB", true},
      {"/x/CAB/", true},
      {"/x/CAB/FOLDER01.ABC", true},
      {"/x", true},
      {"/x/basket.in", true},
      {"/x/basket.out/c", true},
      {"/x/other", false},
      {"/home/u/.cache/quarrix", false},
      {"/x/CAB/../CAB", true},
      {"/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(search::InOrBesideCabinet(c.directory, "/x/CAB/"), c.refused) << c.directory;
}

}  // namespace
