// The search of one message file, shared by the one-thread run and the workers of the parallel
// run: the rows of its matching messages, in file order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cabinet/message_file.h"
#include "platform/dosfs/dosfs.h"
#include "search/hit_row.h"
#include "search/loaded_file.h"
#include "search/matcher.h"
#include "search/search_engine.h"

namespace search {

// Sorts a folder's files by name, in the order of std::string's < (byte by byte, as unsigned
// bytes): the order of a run that takes the files by name. The names' first eight bytes, taken as
// one number, decide nearly every comparison without comparing the names themselves.
void SortByName(std::vector<std::string>& names);
void SortByName(std::vector<dosfs::ListedFile>& files);

// Where the rows of one file go: the one-thread run hands them to its observer at once, a worker
// of the parallel run keeps them until their turn comes.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // Read before each message of a thread file: true ends the file's walk there.
  virtual bool Stopped() const = 0;
  // A matching message and its row; the message's views are valid during the call only.
  virtual void Add(std::string row, const FoundMessage& message) = 0;
};

class FileSearch {
 public:
  // The request's date order, and whether every message matches and each thread message is
  // found on its own; a thread file is taken whole when every term tests the Subject.
  FileSearch(const QueryMatcher& matcher, const SearchRequest& request);

  // `file` is the file of `folder` whose path the rows show; a file that is not a message file,
  // or whose type byte is 255, gives no rows.
  void Search(const cabinet::FolderRow& folder, std::string_view path, const LoadedFile& file, RowSink& sink) const;

 private:
  // Whether a message with these dates lies within the request's dates.
  bool Dated(const cabinet::MessageDate& sent, const cabinet::MessageDate& received) const;

  const QueryMatcher& matcher_;
  const bool everyMessage_;
  const bool wholeThreads_;  // a thread file is matched once as a whole
  const bool fileKeys_;
  const bool rows_;
  const DateOrder order_;
  const long earliestDate_, latestDate_;
};

}  // namespace search
