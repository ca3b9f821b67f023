// --sort date: the messages of a run held until it ends and handed on oldest first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "search/search_engine.h"

namespace cli {

// Stands between the run and `inner`, whose Formatter makes each message's bytes: the bytes are
// held (so the whole output is in memory until the end) and Deliver hands them to inner's
// AddFormatted ordered by the date the row shows (search::DateOf); messages of the same date,
// and those whose date is no day of the calendar (first), keep the order they were found in.
// Every other callback goes straight to `inner`. With `eachFolder` (an output per folder) each
// folder's messages are handed on before the next folder starts.
class DateOrderedObserver : public search::SearchObserver, public search::MessageFormatter {
 public:
  DateOrderedObserver(search::SearchObserver& inner, bool eachFolder);

  void FolderStarted(const std::string& displayName) override;
  bool EnterDirectory(const std::string& directory) override { return inner_.EnterDirectory(directory); }
  void FileStarted() override { inner_.FileStarted(); }
  void ListFailed(const std::string& directory, const dosfs::ReadFailure& failure) override {
    inner_.ListFailed(directory, failure);
  }
  bool FileFailed(const std::string& directory, const std::string& fileName,
                  const dosfs::ReadFailure& failure) override {
    return inner_.FileFailed(directory, fileName, failure);
  }
  bool AddRow(const std::string& row, const search::FoundMessage& message) override;
  const search::MessageFormatter* Formatter() const override { return this; }
  bool AddFormatted(const std::string& row, std::string_view bytes) override;
  void FileDone(int filesDone, int fileCount) override { inner_.FileDone(filesDone, fileCount); }
  void FolderDone(int foldersDone, int folderCount, int fileCount) override {
    inner_.FolderDone(foldersDone, folderCount, fileCount);
  }

  // The date as a key before inner's bytes.
  void Format(const search::FoundMessage& message, std::string& out) const override;

  // Hands the held messages on in date order, and holds none after; false once inner refuses
  // one.
  bool Deliver();

 private:
  struct Held {
    long date;
    std::string row;
    std::string bytes;
  };

  search::SearchObserver& inner_;
  const search::MessageFormatter& formatter_;
  const bool eachFolder_;
  bool refused_ = false;  // inner refused a message: the run stops
  std::vector<Held> held_;
};

}  // namespace cli
