// What the observers of every command share: a folder directory is entered when it is one (the
// command line changes no current directory), and what could not be read is said as the run goes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console/console.h"
#include "platform/dosfs/dosfs.h"
#include "search/search_engine.h"

namespace cli {

// What a run could not read, said as it goes: one line on standard error for each folder
// directory that cannot be listed and each file that cannot be read whole ("quarrix COMMAND:
// cannot read 'PATH': REASON; passed over"), and the counts for the exit status and for the
// export's closing line. A file gone since its folder was listed needs no line: it is only
// counted.
class ReadProblems {
 public:
  explicit ReadProblems(const char* command) : command_(command) {}

  void ListFailed(const std::string& directory, const dosfs::ReadFailure& failure);
  void FileFailed(const std::string& directory, const std::string& fileName, const dosfs::ReadFailure& failure);

  // Whether the run did less than everything: it then ends with exit 2.
  bool Any() const { return unlisted_ + unreadable_ + notRegular_ + cut_ > 0; }
  // "2 files passed over (1 unreadable, 1 not a regular file), 1 folder not listed whole": what
  // was passed over and why; "0 files passed over" when nothing was.
  std::string Summary() const;

 private:
  const char* const command_;
  long unlisted_ = 0, unreadable_ = 0, notRegular_ = 0, cut_ = 0, gone_ = 0;
};

// A script wants every file it can get: after a file that cannot be read, the run always goes on.
// A signal that console::CatchInterruptions noted stops the run after the file in hand.
class CommandObserver : public search::SearchObserver {
 public:
  explicit CommandObserver(const char* command) : problems_(command) {}

  // The stop flag of the run about to start.
  void Watch(std::int16_t& stopRequested) { stop_ = &stopRequested; }
  void FileDone(int, int) override { StopWhenInterrupted(); }
  void FolderDone(int, int, int) override { StopWhenInterrupted(); }

  bool EnterDirectory(const std::string& directory) override { return dosfs::IsDirectory(directory); }
  void ListFailed(const std::string& directory, const dosfs::ReadFailure& failure) override {
    problems_.ListFailed(directory, failure);
  }
  bool FileFailed(const std::string& directory, const std::string& fileName,
                  const dosfs::ReadFailure& failure) override {
    problems_.FileFailed(directory, fileName, failure);
    return true;
  }

  const ReadProblems& Problems() const { return problems_; }

  // Whether the output is one per folder, so that each folder's messages must all reach it
  // before the next folder starts: --sort date then orders each folder's on their own.
  virtual bool OutputPerFolder() const { return false; }

 private:
  void StopWhenInterrupted() {
    if (stop_ && console::Interruption() != 0) *stop_ = 1;
  }

  ReadProblems problems_;
  std::int16_t* stop_ = nullptr;
};

}  // namespace cli
