// The search of one message file, shared by the one-thread run and the workers of the parallel
// run: the rows of its matching messages, in file order.
#pragma once

#include <string>
#include <string_view>

#include "cabinet/message_file.h"
#include "search/hit_row.h"
#include "search/matcher.h"

namespace search {

// Where the rows of one file go: the one-thread run hands them to its observer at once, a worker
// of the parallel run keeps them until their turn comes.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // Read before each message of a thread file: true ends the file's walk there.
  virtual bool Stopped() const = 0;
  virtual void Add(std::string row) = 0;
};

class FileSearch {
 public:
  FileSearch(const QueryMatcher& matcher, bool subjectOnly, DateOrder order)
      : matcher_(matcher), subjectOnly_(subjectOnly), order_(order) {}

  // `stream` holds the file whose path the rows show; a file that is not a message file, or
  // whose type byte is 255, gives no rows.
  void Search(std::string_view folderName, std::string_view path, cabinet::MessageStream stream, RowSink& sink) const;

 private:
  const QueryMatcher& matcher_;
  const bool subjectOnly_;
  const DateOrder order_;
};

}  // namespace search
