/*
 * Checks the search from the text of a single result row up to whole runs over folders of message
 * files on disk. The row tests call the formatting functions directly. The engine tests write a
 * small cabinet into a scratch directory, run a query over chosen folder rows and judge the run by
 * its outcome and by a RecordingObserver, which logs the callbacks in order and can refuse rows or
 * raise the stop flag. The parallel tests take the run on one thread as the yardstick for runs on
 * several, then measure how far workers read ahead of a slow delivery.
 */
#include "search/search_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "cabinet/cabinet.h"
#include "platform/dosfs/dosfs.h"
#include "search/parallel_search.h"
#include "tests/core/test_support.h"
#include "tools/cabinet_writer.h"

namespace {

using search::Connector;
using search::DateOrder;
using search::FieldCode;
using search::QueryList;
using search::SearchEnd;
using testsupport::Query;
using testsupport::Term;

// HitRow format --------------------------------------------------------------------------------

search::HitFields Hit() {
  search::HitFields hit;
  hit.folderName = "Inbox";
  hit.secondHeader = "Ann Author";
  hit.subject = "Hello";
  // Dates here are day, month and years counted from 1970, so 26 means 1996. Sent and received
  // differ by one day, which lets the expected rows show which of the two was used.
  hit.sent = {4, 3, 26};
  hit.received = {5, 3, 26};
  hit.path = "/cab/INBOX./M1";
  hit.position = 0;
  return hit;
}

TEST(HitRowFormat, DateMarksAndOrders) {
  search::HitFields hit = Hit();
  EXPECT_EQ(search::MakeHitRow(hit, DateOrder::European),
            "Inbox\tAnn Author\tHello\t05/03/1996 (Rcv)\t/cab/INBOX./M1\t0");
  EXPECT_EQ(search::MakeHitRow(hit, DateOrder::American),
            "Inbox\tAnn Author\tHello\t03/05/1996 (Rcv)\t/cab/INBOX./M1\t0");
  // A received day of 0 counts as no received date: the row falls back to the sent date and its
  // mark changes from (Rcv) to (Snd).
  hit.received.day = 0;
  hit.position = 12;
  EXPECT_EQ(search::MakeHitRow(hit, DateOrder::European),
            "Inbox\tAnn Author\tHello\t04/03/1996 (Snd)\t/cab/INBOX./M1\t12");
  EXPECT_EQ(search::MakeHitRow(hit, DateOrder::American),
            "Inbox\tAnn Author\tHello\t03/04/1996 (Snd)\t/cab/INBOX./M1\t12");
}

TEST(HitRowFormat, DatesAsStoredEvenWhenOdd) {
  // Nothing is range checked. The year is 1970 plus the stored value, so 127 gives 2097 and -128
  // gives 1842; month 13 stays 13. Day and month are padded to at least two places, and a minus
  // sign takes up one of them, which is why -1 gets no zero.
  const struct {
    cabinet::MessageDate date;
    const char* european;
  } cases[] = {{{1, 12, 0}, "01/12/1970"},         {{31, 1, 127}, "31/01/2097"}, {{-1, 13, -1}, "-1/13/1969"},
               {{-128, -9, -128}, "-128/-9/1842"}, {{0, 0, 0}, "00/00/1970"},    {{99, 100, 1}, "99/100/1971"}};
  for (const auto& c : cases) EXPECT_EQ(search::FormatDate(c.date, DateOrder::European), c.european);
}

TEST(HitRowFormat, DecimalsAsPrintfPadsThem) {
  // The width is a minimum that includes the sign, so 123 in width 2 is not cut. Zeros go between
  // the sign and the digits ("-05"), while spaces go in front of the sign (" -5").
  const struct {
    int value;
    int width;
    char pad;
    const char* text;
  } cases[] = {{5, 2, '0', "05"},    {5, 2, ' ', " 5"},   {-5, 3, '0', "-05"},   {-5, 3, ' ', " -5"},
               {123, 2, '0', "123"}, {0, 4, '0', "0000"}, {-128, 2, '0', "-128"}};
  for (const auto& c : cases) {
    char text[16];
    // The string is built from what PutDecimal returns, not by looking for a closing zero byte in
    // the buffer.
    EXPECT_EQ(std::string(text, search::PutDecimal(c.value, c.width, c.pad, text)), c.text) << c.value;
  }
}

TEST(HitRowFormat, HeaderStringsAreCut) {
  search::HitFields hit = Hit();
  const std::string subject = "123456789012345678901234567890";  // 30
  const std::string second = "abcdefghijklmnopqrstuvwxy";        // 25
  // The second header is cut to 20 characters, so it ends at "t", and the subject to 22, so it
  // ends at the third "2".
  hit.subject = subject;
  hit.secondHeader = second;
  EXPECT_EQ(search::MakeHitRow(hit, DateOrder::European),
            "Inbox\tabcdefghijklmnopqrst\t1234567890123456789012\t05/03/1996 (Rcv)\t/cab/INBOX./M1\t0");
  // The explicit length 5 keeps the zero byte and the "cd" behind it inside the string. Without it
  // the constructor would stop at "ab" and the test would prove nothing about embedded zeros.
  const std::string withZero("ab\0cd", 5);
  hit.subject = withZero;
  hit.secondHeader = withZero;
  EXPECT_EQ(search::MakeHitRow(hit, DateOrder::European), "Inbox\tab\tab\t05/03/1996 (Rcv)\t/cab/INBOX./M1\t0");
}

// The walk over a fixture cabinet ---------------------------------------------------------------

// Records every callback; answers as its members say.
class RecordingObserver : public search::SearchObserver {
 public:
  void FolderStarted(const std::string& name) override { events.push_back("folder " + name); }
  // The answer tells the run whether the folder can be searched. False for a directory that does
  // not exist is what makes a run end with DirectoryError.
  bool EnterDirectory(const std::string& directory) override {
    events.push_back("enter");
    return dosfs::IsDirectory(directory);
  }
  void FileStarted() override {
    events.push_back("file");
    if (onFileStarted) onFileStarted();
  }
  void ListFailed(const std::string&, const dosfs::ReadFailure& failure) override {
    events.push_back("list failed " + failure.Reason());
  }
  bool FileFailed(const std::string&, const std::string& name, const dosfs::ReadFailure& failure) override {
    events.push_back("read failed " + name + ": " + failure.Reason());
    return goOnAfterOpenError;
  }
  // The offer is logged before the capacity check, so a refused row appears as "row" in events but
  // not in rows. Capacity is the number of rows accepted before refusals begin: 0 refuses the very
  // first.
  bool AddRow(const std::string& row, const search::FoundMessage& message) override {
    events.push_back("row");
    if (static_cast<int>(rows.size()) >= capacity) return false;
    rows.push_back(row);
    found.push_back(message.folder.Text() + " " + std::to_string(message.hit.position) + " " +
                    std::string(message.texts.authorName.text) + ": " + std::string(message.texts.text.text));
    return true;
  }
  // The event is logged before the hook runs, so a test that raises the stop flag in the hook
  // still finds this file recorded as done.
  void FileDone(int done, int count) override {
    events.push_back("done " + std::to_string(done) + "/" + std::to_string(count));
    if (onFileDone) onFileDone();
  }
  void FolderDone(int done, int count, int files) override {
    events.push_back("folder done " + std::to_string(done) + "/" + std::to_string(count) + " files " +
                     std::to_string(files));
    if (onFolderDone) onFolderDone();
  }

  // Counts events that start with the prefix; the search is tied to position 0. "done " therefore
  // does not pick up "folder done 1/2 files 4".
  int Count(const std::string& prefix) const {
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
  }

  std::vector<std::string> events;
  std::vector<std::string> rows;
  std::vector<std::string> found;  // folder row, position, author and text of each match
  bool goOnAfterOpenError = true;
  int capacity = 1000;
  std::function<void()> onFileStarted, onFileDone, onFolderDone;
};

fixtures::Message Mail(const std::string& subject, const std::string& author, const std::string& text) {
  // The dates, and whatever else is not set below, come from FiguresMessage(1). The expected row
  // of the budget mail, received on 5 March 1996, rests on them.
  fixtures::Message message = testsupport::FiguresMessage(1);
  message.subject = subject;
  message.authorName = author;
  message.authorAddress = author + "@host";
  message.text = text;
  return message;
}

class SearchEngineTest : public testing::Test {
 protected:
  std::string FolderPath(const std::string& reference) const {
    // The path goes through the cabinet's own resolving function, so expected rows and outcomes
    // carry the same form of path as the engine's.
    return cabinet::ResolveFolderDirectory(cabinetDirectory_, cabinet::FolderRow{"x", reference});
  }

  // Folder "Alpha" (ALPHA): a type 1 mail, a thread of three messages, a file that is not a
  // message file, one with type byte 255. "Empty" (EMPTY): no files.
  void BuildAlphaAndEmpty() {
    scratch_.Write("CAB/ALPHA/MAIL1.MSG",
                   fixtures::MessageFileBytes(Mail("Budget plans", "Ann Author", "the budget for bob")));
    fixtures::Message thread;
    thread.subject = "Thread about budget";
    thread.authorName = "Whole section";
    // Fixture dates take the full year, unlike the HitFields dates above, which count from 1970.
    thread.sent = {1, 2, 1995};
    std::vector<fixtures::ThreadMessage> messages(3);
    const char* authors[] = {"bob", "carol", "bob"};
    for (int i = 0; i < 3; ++i) {
      messages[i].authorName = authors[i];
      messages[i].sent = {10 + i, 2, 1995};
      // Only the third message has a received day of 0, so it is the one listed by its sent date:
      // 10 + 2 gives 12/02/1995 (Snd), while the first is listed as 20/02/1995 (Rcv).
      messages[i].received = {i == 2 ? 0 : 20 + i, 2, 1995};
      messages[i].text = "message " + std::to_string(i + 1);
    }
    scratch_.Write("CAB/ALPHA/THREAD.MSG", fixtures::ThreadFileBytes(thread, messages));
    // Both this file and the type 255 one contain "budget" and "bob", so they would show up as
    // extra rows if the engine looked at their text. They still count among the folder's four
    // files.
    scratch_.Write("CAB/ALPHA/NOTES.TXT", "budget notes for bob, not a message file");
    std::string passedOver = fixtures::MessageFileBytes(Mail("budget", "bob", "bob budget"));
    passedOver[9] = '\xFF';
    scratch_.Write("CAB/ALPHA/TYPE255.MSG", passedOver);
    std::filesystem::create_directories(cabinetDirectory_ + "EMPTY");
  }

  search::SearchOutcome Run(const QueryList& query, std::vector<cabinet::FolderRow> rows, RecordingObserver& observer,
                            DateOrder order = DateOrder::European, search::SearchRequest request = {}) {
    // These four fields of the request passed in are overwritten; only its other settings, such as
    // the export switches, take effect.
    request.query = query;
    request.cabinetDirectory = cabinetDirectory_;
    request.folderRows = std::move(rows);
    request.dateOrder = order;
    // The flag is shared with the run: observer hooks raise it, and the engine leaves it at 1
    // after a stop of its own. Without this reset a second run in the same test would stop at
    // once.
    stop_ = 0;
    return engine_.Run(request, stop_, observer);
  }

  testsupport::ScratchDirectory scratch_;
  // Initialised from scratch_, so it must stay declared after it. The closing slash matters too,
  // since tests append folder names directly.
  const std::string cabinetDirectory_ = scratch_.Path("CAB/");
  search::SearchEngine engine_;
  std::int16_t stop_ = 0;
};

TEST_F(SearchEngineTest, ThreadFileMatchedMessageByMessage) {
  BuildAlphaAndEmpty();
  RecordingObserver observer;
  search::SearchOutcome outcome =
      Run(Query({Term(FieldCode::AuthorName, "bob")}), {cabinet::FolderRow{"Alpha", "ALPHA"}}, observer);
  EXPECT_EQ(outcome.end, SearchEnd::Finished);
  const std::string thread = FolderPath("ALPHA") + dosfs::kSeparator + "THREAD.MSG";
  std::vector<std::string> rows = observer.rows;
  // The order in which a directory lists its files is not fixed, so rows are sorted before
  // comparing. Sorting is by text, which puts the third message (12/02) ahead of the first
  // (20/02). Both show "Whole section", the header author of the thread file, though the match was
  // on the message author "bob".
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "Alpha\tWhole section\tThread about budget\t12/02/1995 (Snd)\t" + thread + "\t3",
                      "Alpha\tWhole section\tThread about budget\t20/02/1995 (Rcv)\t" + thread + "\t1",
                  }));
  EXPECT_EQ(outcome.rowsAdded, 2);
  EXPECT_EQ(observer.Count("file"), 4);
  EXPECT_EQ(observer.events.back(), "folder done 1/1 files 4");
}

TEST_F(SearchEngineTest, SubjectOnlyQueryTakesAThreadWhole) {
  BuildAlphaAndEmpty();
  RecordingObserver observer;
  Run(Query({Term(FieldCode::Subject, "budget")}), {cabinet::FolderRow{"Alpha", "ALPHA"}}, observer,
      DateOrder::American);
  const std::string folder = FolderPath("ALPHA") + dosfs::kSeparator;
  std::vector<std::string> rows = observer.rows;
  std::sort(rows.begin(), rows.end());
  // A query on the subject alone gives one row for the whole thread, at position 1. Its date is
  // the sent date of the thread header, 1 February 1995, written month first as 02/01/1995, and
  // not the 20 February on which the first message was received.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "Alpha\tAnn Author\tBudget plans\t03/05/1996 (Rcv)\t" + folder + "MAIL1.MSG\t0",
                      "Alpha\tWhole section\tThread about budget\t02/01/1995 (Snd)\t" + folder + "THREAD.MSG\t1",
                  }));
}

TEST_F(SearchEngineTest, ExportFindsEachMessageOfAThreadOnItsOwn) {
  BuildAlphaAndEmpty();
  const cabinet::FolderRow alpha{"Alpha", "ALPHA"};
  const std::vector<std::string> everyMessage = {"Alpha\tALPHA 0 Ann Author: the budget for bob",
                                                 "Alpha\tALPHA 1 bob: message 1", "Alpha\tALPHA 2 carol: message 2",
                                                 "Alpha\tALPHA 3 bob: message 3"};
  search::SearchRequest exportRequest;
  // With this switch a subject match yields each message of the thread, positions 1 to 3, instead
  // of one row for the file. A plain mail keeps position 0.
  exportRequest.eachThreadMessage = true;
  RecordingObserver subject;
  Run(Query({Term(FieldCode::Subject, "budget")}), {alpha}, subject, DateOrder::European, exportRequest);
  std::sort(subject.found.begin(), subject.found.end());
  EXPECT_EQ(subject.found, everyMessage);

  // The query no longer filters: its subject matches nothing, yet the same four messages come
  // back. The request is reused, so eachThreadMessage is still set and the thread is still split
  // up.
  exportRequest.everyMessage = true;
  RecordingObserver all;
  search::SearchOutcome outcome =
      Run(Query({Term(FieldCode::Subject, "no such subject")}), {alpha, cabinet::FolderRow{"Empty", "EMPTY"}}, all,
          DateOrder::European, exportRequest);
  std::sort(all.found.begin(), all.found.end());
  EXPECT_EQ(all.found, everyMessage);
  EXPECT_EQ(outcome.rowsAdded, 4);
}

TEST_F(SearchEngineTest, EmptyFolderAndCallbackOrder) {
  BuildAlphaAndEmpty();
  RecordingObserver observer;
  Run(Query({Term(FieldCode::MessageText, "budget")}),
      {cabinet::FolderRow{"Empty", "EMPTY"}, cabinet::FolderRow{"Alpha", "ALPHA"}}, observer);
  ASSERT_GE(observer.events.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(observer.events.begin(), observer.events.begin() + 4),
            (std::vector<std::string>{"folder Empty", "enter", "folder done 1/2 files 0", "folder Alpha"}));
  EXPECT_EQ(observer.rows.size(), 1u);  // only the mail: notes and type 255 are passed over
  // Each file: started, its rows, then done with the running count.
  std::vector<std::string> fileEvents;
  for (const std::string& e : observer.events) {
    if (e == "file" || e.rfind("done ", 0) == 0) fileEvents.push_back(e);
  }
  // The total is already 4 when the first file is done, so the folder is listed in full
  // beforehand. Files that give no row advance the count as well.
  EXPECT_EQ(fileEvents,
            (std::vector<std::string>{"file", "done 1/4", "file", "done 2/4", "file", "done 3/4", "file", "done 4/4"}));
}

TEST_F(SearchEngineTest, MissingDirectoryAsSecondOfThreeEndsTheRunAndKeepsRows) {
  BuildAlphaAndEmpty();
  RecordingObserver observer;
  search::SearchOutcome outcome = Run(
      Query({Term(FieldCode::AuthorName, "bob")}),
      {cabinet::FolderRow{"Alpha", "ALPHA"}, cabinet::FolderRow{"Gone", "GONE"}, cabinet::FolderRow{"Empty", "EMPTY"}},
      observer);
  EXPECT_EQ(outcome.end, SearchEnd::DirectoryError);
  EXPECT_EQ(outcome.directory, FolderPath("GONE"));
  EXPECT_EQ(observer.rows.size(), 2u);
  // The run ends at the failed EnterDirectory: Gone gets no "folder done", so the single one
  // counted below belongs to Alpha, as do the two rows kept.
  EXPECT_EQ(observer.events.back(), "enter");
  EXPECT_EQ(observer.Count("folder Empty"), 0);
  EXPECT_EQ(observer.Count("folder done"), 1);
}

TEST_F(SearchEngineTest, FileThatCannotBeOpenedAnsweredWithGoOn) {
  BuildAlphaAndEmpty();
  scratch_.Write("CAB/ALPHA/MAIL2.MSG", fixtures::MessageFileBytes(Mail("More", "Dan", "budget again")));
  RecordingObserver observer;
  const std::string victim = FolderPath("ALPHA") + dosfs::kSeparator + "MAIL2.MSG";
  // The directory is listed before its first file: removing one then makes its open fail.
  observer.onFileStarted = [&] { std::filesystem::remove(dosfs::NativePath(victim)); };
  search::SearchOutcome outcome =
      Run(Query({Term(FieldCode::MessageText, "budget")}),
          {cabinet::FolderRow{"Alpha", "ALPHA"}, cabinet::FolderRow{"Empty", "EMPTY"}}, observer);
  EXPECT_EQ(outcome.end, SearchEnd::Finished);
  EXPECT_EQ(observer.Count("read failed MAIL2.MSG: No such file or directory"), 1);
  EXPECT_EQ(observer.Count("done 5/5"), 1);
  EXPECT_EQ(observer.rows.size(), 1u);
  EXPECT_EQ(observer.Count("folder Empty"), 1);
}

TEST_F(SearchEngineTest, FileThatCannotBeOpenedAnsweredWithStop) {
  for (const char* name : {"A.MSG", "B.MSG", "C.MSG", "VICTIM.MSG"})
    scratch_.Write(std::string("CAB/ALPHA/") + name, fixtures::MessageFileBytes(Mail("s", "a", "budget")));
  std::filesystem::create_directories(cabinetDirectory_ + "EMPTY");
  RecordingObserver observer;
  observer.goOnAfterOpenError = false;
  const std::string victim = FolderPath("ALPHA") + dosfs::kSeparator + "VICTIM.MSG";
  observer.onFileStarted = [&] { std::filesystem::remove(dosfs::NativePath(victim)); };
  search::SearchOutcome outcome =
      Run(Query({Term(FieldCode::MessageText, "budget")}),
          {cabinet::FolderRow{"Alpha", "ALPHA"}, cabinet::FolderRow{"Empty", "EMPTY"}}, observer);
  EXPECT_EQ(outcome.end, SearchEnd::Stopped);
  // Nothing in this test sets the flag, so the engine raised it after the observer answered false.
  EXPECT_EQ(stop_, 1);
  const int filesBefore = observer.Count("done ");
  // How many files come before the victim depends on the listing order, so the counts are
  // relative. The failed file is started but never reported done, and each file before it gave
  // exactly one row.
  EXPECT_EQ(observer.Count("file"), filesBefore + 1);  // nothing after the failed one
  EXPECT_EQ(static_cast<int>(observer.rows.size()), filesBefore);
  EXPECT_EQ(observer.Count("folder Empty"), 0);
  // A stop still closes the folder in hand, and the figure is the folder's four listed files, not
  // the number searched.
  EXPECT_EQ(observer.events.back(), "folder done 1/2 files 4");
}

TEST_F(SearchEngineTest, RefusedRowStopsBeforeTheNextThreadMessage) {
  BuildAlphaAndEmpty();
  RecordingObserver observer;
  // Bob wrote messages 1 and 3 of the thread, so refusing the first match leaves a second one that
  // could still be offered.
  observer.capacity = 0;
  search::SearchOutcome outcome =
      Run(Query({Term(FieldCode::AuthorName, "bob")}),
          {cabinet::FolderRow{"Alpha", "ALPHA"}, cabinet::FolderRow{"Empty", "EMPTY"}}, observer);
  EXPECT_EQ(outcome.end, SearchEnd::Stopped);
  EXPECT_EQ(outcome.rowsAdded, 0);
  EXPECT_EQ(observer.Count("row"), 1);  // the thread's second match was never offered
  EXPECT_EQ(observer.Count("folder Empty"), 0);
  // The file in hand is finished and counted; no further file starts.
  EXPECT_EQ(observer.Count("file"), observer.Count("done "));
}

TEST_F(SearchEngineTest, StopFlagIsReadBeforeEachFileAndFolder) {
  BuildAlphaAndEmpty();
  RecordingObserver abortAfterFirstFile;
  abortAfterFirstFile.onFileDone = [&] { stop_ = 1; };
  search::SearchOutcome outcome =
      Run(Query({Term(FieldCode::MessageText, "x")}),
          {cabinet::FolderRow{"Alpha", "ALPHA"}, cabinet::FolderRow{"Empty", "EMPTY"}}, abortAfterFirstFile);
  EXPECT_EQ(outcome.end, SearchEnd::Stopped);
  EXPECT_EQ(abortAfterFirstFile.Count("file"), 1);
  EXPECT_EQ(abortAfterFirstFile.Count("folder Empty"), 0);

  // Empty comes first here, so the flag goes up between two folders with no file involved, which
  // tests the check made before a folder starts.
  RecordingObserver abortAfterFirstFolder;
  abortAfterFirstFolder.onFolderDone = [&] { stop_ = 1; };
  Run(Query({Term(FieldCode::MessageText, "x")}),
      {cabinet::FolderRow{"Empty", "EMPTY"}, cabinet::FolderRow{"Alpha", "ALPHA"}}, abortAfterFirstFolder);
  EXPECT_EQ(abortAfterFirstFolder.Count("folder Alpha"), 0);
}

TEST_F(SearchEngineTest, BasketRowsResolveBesideTheCabinet) {
  scratch_.Write("basket.in/IN1.MSG", fixtures::MessageFileBytes(Mail("incoming", "Eve", "basket text")));
  std::filesystem::create_directories(cabinetDirectory_);
  RecordingObserver observer;
  // An index without any folders still yields two rows, the baskets. The first resolves to
  // basket.in, next to CAB and not inside it.
  std::vector<cabinet::FolderRow> rows = cabinet::FolderRowsFromIndexBytes(fixtures::CabinetIndexBytes({}));
  ASSERT_EQ(rows.size(), 2u);
  search::SearchOutcome outcome = Run(Query({Term(FieldCode::MessageText, "basket")}), {rows[0]}, observer);
  EXPECT_EQ(outcome.end, SearchEnd::Finished);
  ASSERT_EQ(observer.rows.size(), 1u);
  EXPECT_EQ(observer.rows[0].substr(0, 12), "Basket - IN\t");
}

// The parallel run ------------------------------------------------------------------------------

class ParallelSearchTest : public SearchEngineTest {
 protected:
  // Folders of 0, 1, 5, 130 and 333 files: mails that match or not, thread files with matches in
  // some of their messages, files that are not message files. Returns their rows.
  std::vector<cabinet::FolderRow> BuildCabinet() {
    // Measured in chunks of 64 files, 130 is two full chunks and 2 files, and 333 is five full
    // chunks and 13, so folders with an incomplete last chunk are covered beside empty and tiny
    // ones.
    const int sizes[] = {0, 1, 5, 130, 333};
    std::vector<cabinet::FolderRow> rows;
    for (int folder = 0; folder < 5; ++folder) {
      const std::string reference = "F" + std::to_string(folder);
      std::filesystem::create_directories(cabinetDirectory_ + reference);
      for (int file = 0; file < sizes[folder]; ++file) {
        const std::string path = "CAB/" + reference + "/M" + std::to_string(file) + ".MSG";
        const std::string word = file % 3 == 0 ? "budget" : "other";
        if (file % 11 == 5) {
          fixtures::Message thread = Mail("Thread " + std::to_string(file), "Section", "");
          thread.recordType = 3;
          // Threads get 1 to 4 messages, and all but the second match. File 27, for example, has 1
          // + 3 = 4 messages and gives rows at positions 1, 3 and 4.
          std::vector<fixtures::ThreadMessage> messages(1 + file % 4);
          for (std::size_t m = 0; m < messages.size(); ++m) {
            messages[m].authorName = "Author " + std::to_string(m);
            messages[m].sent = {1 + static_cast<int>(m), 2, 1995};
            messages[m].text = m != 1 ? "a budget message" : "nothing";
          }
          scratch_.Write(path, fixtures::ThreadFileBytes(thread, messages));
        } else if (file % 13 == 7) {
          scratch_.Write(path, "budget, but not a message file");
        } else {
          scratch_.Write(path, fixtures::MessageFileBytes(Mail("Mail " + std::to_string(file), "Ann", "the " + word)));
        }
      }
      rows.push_back({"Folder " + std::to_string(folder), reference});
    }
    return rows;
  }

  // Runs the query on 1 thread and on several, each time with a fresh observer that `prepare`
  // sets up, and expects the same callbacks (but for EnterDirectory, whose time differs), the
  // same rows and the same outcome.
  void ExpectTheSameRun(const std::vector<cabinet::FolderRow>& rows,
                        const std::function<void(RecordingObserver&)>& prepare) {
    const QueryList query = Query({Term(FieldCode::MessageText, "budget")});
    search::SearchRequest request;
    request.query = query;
    request.cabinetDirectory = cabinetDirectory_;
    request.folderRows = rows;
    std::vector<std::string> oneThreadEvents;
    search::SearchOutcome oneThread;
    // The run on 1 thread must come first, because its events and outcome are what the others are
    // compared with. Each round prepares a new observer, so counters held inside its hooks start
    // from zero again.
    for (int threads : {1, 2, 3, 8}) {
      RecordingObserver observer;
      prepare(observer);
      stop_ = 0;
      const search::SearchOutcome outcome = search::RunInParallel(request, threads, stop_, observer);
      std::vector<std::string> events;
      std::copy_if(observer.events.begin(), observer.events.end(), std::back_inserter(events),
                   [](const std::string& e) { return e != "enter"; });
      // Events log a row only as "row", without its text. Appending the rows themselves makes the
      // comparison cover their content and order too.
      for (const std::string& row : observer.rows) events.push_back("row " + row);
      if (threads == 1) {
        oneThreadEvents = events;
        oneThread = outcome;
        continue;
      }
      EXPECT_EQ(events, oneThreadEvents) << threads << " threads";
      EXPECT_EQ(outcome.end, oneThread.end) << threads << " threads";
      EXPECT_EQ(outcome.rowsAdded, oneThread.rowsAdded) << threads << " threads";
      EXPECT_EQ(outcome.directory, oneThread.directory) << threads << " threads";
      // The flag is part of the result: 1 after a stop, whether a refused row or a callback caused
      // it, and 0 after any other end.
      EXPECT_EQ(stop_, oneThread.end == SearchEnd::Stopped ? 1 : 0);
    }
  }
};

TEST_F(ParallelSearchTest, GivesTheOneThreadRunWhateverTheThreads) {
  const std::vector<cabinet::FolderRow> rows = BuildCabinet();
  ExpectTheSameRun(rows, [](RecordingObserver&) {});
  // The comparison alone would also pass if all runs found nothing, so one more run checks that
  // the search finishes and finds plenty.
  RecordingObserver observer;
  search::SearchRequest request;
  request.query = Query({Term(FieldCode::MessageText, "budget")});
  request.cabinetDirectory = cabinetDirectory_;
  request.folderRows = rows;
  EXPECT_EQ(search::RunInParallel(request, 4, stop_, observer).end, SearchEnd::Finished);
  EXPECT_GT(observer.rows.size(), 150u);  // enough rows that a change of order would show
}

TEST_F(ParallelSearchTest, StopsWhereTheOneThreadRunStops) {
  std::vector<cabinet::FolderRow> rows = BuildCabinet();
  // A refused row, as a failed write refuses it: the very first, and the first of a thread's
  // matches, after which the thread's further matches must not be offered.
  RecordingObserver plain;
  search::SearchRequest request;
  request.query = Query({Term(FieldCode::MessageText, "budget")});
  request.cabinetDirectory = cabinetDirectory_;
  request.folderRows = rows;
  search::SearchEngine().Run(request, stop_, plain);
  int threadStart = 0;
  // Looks for a row at position 1 directly followed by one at position 3. A thread's rows begin at
  // position 1, so such a pair is the first and second match of one thread. Used as the capacity,
  // the index lets all rows before the pair through and refuses its first one.
  while (threadStart + 1 < static_cast<int>(plain.rows.size()) &&
         !(plain.rows[threadStart].substr(plain.rows[threadStart].size() - 2) == "\t1" &&
           plain.rows[threadStart + 1].substr(plain.rows[threadStart + 1].size() - 2) == "\t3"))
    ++threadStart;
  ASSERT_LT(threadStart + 1, static_cast<int>(plain.rows.size()));
  for (int capacity : {0, threadStart})
    ExpectTheSameRun(rows, [capacity](RecordingObserver& observer) { observer.capacity = capacity; });
  // The stop flag set by a callback: after a file deep in the last folder, after a folder.
  ExpectTheSameRun(rows, [this](RecordingObserver& observer) {
    observer.onFileDone = [this, done = 0]() mutable {
      // The folders before the last hold 0 + 1 + 5 + 130 = 136 files, so the 300th is the 164th of
      // the last folder, inside its third chunk.
      if (++done == 300) stop_ = 1;
    };
  });
  ExpectTheSameRun(rows, [this](RecordingObserver& observer) {
    observer.onFolderDone = [this, done = 0]() mutable {
      // The fourth folder done is the one with 130 files, so the largest must not start.
      if (++done == 4) stop_ = 1;
    };
  });
  // A folder directory that cannot be found, as the third: the two before it are delivered
  // whole, nothing of the later ones.
  rows.insert(rows.begin() + 3, cabinet::FolderRow{"Missing", "MISSING"});
  ExpectTheSameRun(rows, [](RecordingObserver&) {});
}

// One large folder: the workers take a chunk (64 files) only within the delivery window (two
// chunks per thread with a formatter), so while the first row waits to be delivered no more than
// the window's chunks are read and formatted; afterwards every file is.
class CountingFormatter : public search::MessageFormatter {
 public:
  void Format(const search::FoundMessage&, std::string& out) const override {
    formatted.fetch_add(1);
    out += "x";
  }
  // Several workers may format at the same time, so the counter is atomic, and mutable because
  // Format is const.
  mutable std::atomic<int> formatted{0};
};

class SlowDelivery : public RecordingObserver {
 public:
  // Offering a formatter makes matches arrive through AddFormatted, with their text already made
  // by the workers.
  const search::MessageFormatter* Formatter() const override { return &formatter; }
  bool AddFormatted(const std::string&, std::string_view) override {
    // Only the first delivery is held. The pause gives the workers time to read as far ahead as
    // they are allowed, and the count is taken before returning, while nothing after the first
    // message has been delivered.
    if (delivered++ == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      formattedWhileHeld = formatter.formatted.load();
    }
    return true;
  }
  CountingFormatter formatter;
  int delivered = 0;
  int formattedWhileHeld = 0;
};

TEST_F(ParallelSearchTest, ALargeFolderIsHeldOnlyAsFarAsTheDeliveryWindow) {
  // 5000 files make 79 chunks, far more than the window of 8, so reading ahead without a limit has
  // room to show.
  constexpr int kFiles = 5000;
  for (int file = 0; file < kFiles; ++file)
    scratch_.Write("CAB/LARGE/M" + std::to_string(file) + ".MSG", fixtures::MessageFileBytes(Mail("m", "a", "budget")));
  search::SearchRequest request;
  request.query = Query({Term(FieldCode::MessageText, "budget")});
  request.cabinetDirectory = cabinetDirectory_;
  request.folderRows = {{"Large", "LARGE"}};
  // These figures repeat the chunk size and window of the parallel search and are not read from
  // it, so a change there has to be made here as well.
  constexpr int kThreads = 4, kChunkFiles = 64, kWindowChunks = kThreads * 2;
  SlowDelivery observer;
  EXPECT_EQ(search::RunInParallel(request, kThreads, stop_, observer).end, SearchEnd::Finished);
  EXPECT_EQ(observer.delivered, kFiles);
  EXPECT_EQ(observer.formatter.formatted.load(), kFiles);
  // Rounds up, so a chunk that is partly formatted counts as held: 512 messages give 8 chunks,
  // which passes, and 513 give 9, which fails.
  const int chunksHeld = (observer.formattedWhileHeld + kChunkFiles - 1) / kChunkFiles;
  EXPECT_LE(chunksHeld, kWindowChunks) << observer.formattedWhileHeld << " messages formatted while the first waited";
  // The lower bound keeps the test from passing when workers simply wait: at least 193 messages,
  // the start of a fourth chunk, must be formatted during the pause.
  EXPECT_GE(chunksHeld, kThreads) << "the workers read ahead within the window";
}

}  // namespace
