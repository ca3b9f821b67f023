// The listings of a run's folders (dosfs::ListFiles: every file's name and stamp), taken ahead of
// the walk on threads of their own, so that the one-thread walk of the window program searches
// one folder while the next ones are listed: under Wine a listing costs a stat and an
// extended-attribute read per file, more than searching the file in the pack.
//
// Only a folder directory that is an absolute path is listed ahead: a relative one names another
// directory once the window's run has changed the current directory, so it is listed when its
// turn comes, as without threads. At most kListedAhead folders past the one taken last are
// listed ahead, so a run that stops early has listed few folders in vain. A thread that cannot
// be started, or a listing ahead that runs out of memory, leaves its folders to Take.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dosfs/dosfs.h"
#include "search/search_engine.h"

namespace search {

class FolderListings {
 public:
  static constexpr std::size_t kListedAhead = 4;

  // The folder directories of `request` (its cabinet directory and folder rows, as the engine
  // resolves them) in walking order; `threads`: how many threads list ahead (0: every listing
  // is taken by Take, on the calling thread).
  FolderListings(const SearchRequest& request, int threads);
  FolderListings(std::vector<std::string> directories, int threads);
  // Waits for the listings under way (a few milliseconds at most).
  ~FolderListings();
  FolderListings(const FolderListings&) = delete;
  FolderListings& operator=(const FolderListings&) = delete;

  // Folder `index`'s listing and ListFiles' answer, with `listedAt` the time (dosfs::StampNow)
  // taken before it was listed. Folders are taken in order, each once.
  dosfs::ReadFailure Take(std::size_t index, std::vector<dosfs::ListedFile>& files, std::int64_t& listedAt);

 private:
  enum class State { Waiting, Listing, Listed, Taken };
  struct Folder {
    std::string directory;
    bool ahead = false;  // may be listed by a thread
    State state = State::Waiting;
    std::vector<dosfs::ListedFile> files;
    dosfs::ReadFailure failure;
    std::int64_t listedAt = 0;
  };

  void Work();
  // The next folder a thread may list, or none (folders_.size()). Called with the lock held.
  std::size_t NextAhead() const;

  std::vector<Folder> folders_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t taken_ = 0;  // folders taken so far
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace search
