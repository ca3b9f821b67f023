// The search run's walk: selected folders -> their files -> messages -> result rows.
//
// The engine knows no window. Everything the caller shows or asks goes through SearchObserver,
// called in this order for each folder row, as long as the stop flag is 0:
//   FolderStarted(display name)
//   EnterDirectory(folder directory)            false: the run ends here (DirectoryError)
//   ListFailed(row directory, why)              only when it cannot be listed (whole); the
//                                               files listed before the failure are walked
//   FromPack()                                  only when the pack answers the folder
//   for each normal file of the directory, in enumeration order, while the flag is 0:
//     FileStarted()
//     FileFailed(row directory, file, why)      only when it cannot be read whole;
//                                               false: stop at once, no FileDone for it; true:
//                                               go on (a file cut at the message limit is
//                                               then searched in the bytes read)
//     AddRow(row, message) for each match       false: the list is full, stop after this file
//     FileDone(files done, file count)
//   FolderDone(folders done, folder count, file count)
//
// The stop flag is the caller's (the search dialog's StopRequested): the engine reads it before
// each folder, each file and each message of a thread file, so a callback may set it (an
// Abort seen while pending messages are processed in FileDone); the engine sets it itself when
// an open error is answered with stop and when a row is refused. The engine never clears it.
//
// Files are opened by their names relative to the folder directory (whose path, a separator and
// the name make the row's path, the directory spelt as SearchRequest::diskPaths asks); the current directory is neither
// used nor changed. They are read through a dosfs::FileSequence, so a few files ahead of the one searched may already
// be in memory (sixteen at most, on Linux); the one searched is held whole.
//
// With a pack (search/pack.h) in the request, a folder whose part is fresh for its listing is
// answered from the pack, file by file of that listing, with the same callbacks and rows; every
// other folder is scanned, and when every one of its files was read its part is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cabinet/cabinet.h"
#include "cabinet/message_file.h"
#include "platform/dosfs/dosfs.h"
#include "search/hit_row.h"
#include "search/loaded_file.h"
#include "search/matcher.h"
#include "search/query.h"

namespace search {

class FolderListings;
class Pack;

// A matching message as the engine found it, for callers that want more than its row (the
// command line's formats and export). The views are valid during the AddRow call only.
struct FoundMessage {
  const HitFields& hit;              // the row's fields, the strings uncut
  const cabinet::FolderRow& folder;  // the folder searched
  int recordType = 0;                // the file's; 3 for every message of a thread file
  const MessageTexts& texts;         // the message's own fields and text
  cabinet::ContentKey fileKey;       // of the file's place and fields, when the request asks; else 0
};

// Makes the bytes a found message stands for (an export's record of it), so that the parallel run
// can do this work on the worker that found the message.
class MessageFormatter {
 public:
  virtual ~MessageFormatter() = default;
  // Appends the message's bytes to `out`. Called on several threads at once: it reads only what
  // stays the same during the run.
  virtual void Format(const FoundMessage& message, std::string& out) const = 0;
};

class SearchObserver {
 public:
  virtual ~SearchObserver() = default;

  // Folder animation, the FolderGauge caption.
  virtual void FolderStarted(const std::string& displayName) {}
  // Whether the folder directory can be entered. The window run makes it the current
  // directory (drive included) and, on success, sets its wait cursor and the folder gauge to
  // 0; the command line checks that it is a directory.
  virtual bool EnterDirectory(const std::string& directory) = 0;
  // The folder's files come from the pack: each takes microseconds, so the window may let its
  // messages through by time rather than after every file.
  virtual void FromPack() {}
  // The file animation's next frame.
  virtual void FileStarted() {}
  // The folder `directory` was entered but cannot be listed, or its listing failed midway.
  virtual void ListFailed(const std::string& directory, const dosfs::ReadFailure& failure) {}
  // `fileName` (no directory) of `directory` cannot be read whole, for `failure`: true goes
  // on (this file counts as done; one cut at the limit is searched in what was read), false
  // stops the run.
  virtual bool FileFailed(const std::string& directory, const std::string& fileName,
                          const dosfs::ReadFailure& failure) = 0;
  // A matching message and its row. False when the row cannot be taken (the result list is full).
  virtual bool AddRow(const std::string& row, const FoundMessage& message) = 0;
  // The parallel run only: with a formatter, each message is formatted by the worker that found
  // it and handed over with AddFormatted (the bytes Formatter()->Format made) in place of AddRow.
  virtual const MessageFormatter* Formatter() const { return nullptr; }
  virtual bool AddFormatted(const std::string& row, std::string_view bytes) { return false; }
  // Folder gauge and pending messages after each file, counted or passed over.
  virtual void FileDone(int filesDone, int fileCount) {}
  // The folder gauge at 100 for a folder without files, the total gauge.
  virtual void FolderDone(int foldersDone, int folderCount, int fileCount) {}
};

struct SearchRequest {
  QueryList query;                             // not empty
  std::string cabinetDirectory;                // the index path cut after its last separator
  std::vector<cabinet::FolderRow> folderRows;  // the selected folders, in list order
  DateOrder dateOrder = DateOrder::European;
  // Every message matches and `query` is not read (an export of whole folders).
  bool everyMessage = false;
  // A thread file is walked message by message also when every term tests the Subject, so
  // each of its messages is found on its own (an export).
  bool eachThreadMessage = false;
  // Each found message carries the ContentKey of its file's place (folder reference and file
  // name) and fields (an export's Message-IDs).
  bool fileKeys = false;
  // Each found message comes with its row (MakeHitRow); without, the row is empty (an export,
  // which writes the messages themselves and shows no list).
  bool rows = true;
  // The rows' paths name the folder directory as the file system spells it (dosfs::NativePath:
  // "NEWS" for the index's "NEWS.", "folder01.abc" for "FOLDER01.ABC"), the bytes an open takes
  // as they stand (the command line). Otherwise as the index resolves it, as the result list
  // of the window shows it.
  bool diskPaths = false;
  // The files of each folder in the byte order of their names instead of the directory's
  // listing order, which differs from file system to file system (the command line's default).
  bool filesByName = false;
  // Only the messages dated from `earliestDate` to `latestDate`, both included (DateNumber
  // values; 0: no bound), by the date their row shows (DateOf). A message whose date names no
  // day of the calendar is left out once either bound is set.
  long earliestDate = 0;
  long latestDate = 0;
  // Answers the fresh folders and takes the parts of those scanned; the caller finishes it.
  Pack* pack = nullptr;
  // With a pack, the folders' listings as the caller has them taken ahead of the one-thread
  // walk (search/folder_listings.h), made from this request; none: each when its turn comes.
  FolderListings* listings = nullptr;
};

enum class SearchEnd {
  Finished,        // every folder was searched
  Stopped,         // the stop flag ended the run
  DirectoryError,  // a folder directory could not be entered; the rows so far stay
  OutOfMemory,     // the parallel run's workers ran out of memory; the rows delivered stay
};

struct SearchOutcome {
  SearchEnd end = SearchEnd::Finished;
  int rowsAdded = 0;          // rows the observer took
  std::string directory;      // the directory that could not be entered
  cabinet::FolderRow folder;  // the folder it was resolved from
};

class SearchEngine {
 public:
  SearchOutcome Run(const SearchRequest& request, std::int16_t& stopRequested, SearchObserver& observer);

 private:
  dosfs::FileSequence files_;   // reads every file of every run
  std::string rowPath_;         // the file's path as its rows show it, reused
  dosfs::FileBytes fileBytes_;  // a file read on its own
  LoadedFile loaded_;           // the file in hand
};

}  // namespace search
