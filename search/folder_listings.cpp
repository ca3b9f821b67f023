/*
 * Worker threads list folders ahead of the walk, and Take hands the listings over in order. One
 * mutex guards the folder states, the count of folders taken and the ending flag, and one
 * condition variable announces their changes. The listing itself runs unlocked, because the
 * Listing state keeps everyone else off that folder.
 */
#include "search/folder_listings.h"

#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "cabinet/cabinet.h"

namespace search {
namespace {

// Whether `path` names the same directory whatever the current directory and drive: "C:\..." or
// "\\server\..." on Windows, "/..." elsewhere.
bool IsAbsolute(const std::string& path) {
#ifdef _WIN32
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  // "C:MAIL" and "\MAIL" both fail these tests, as they still depend on the current directory or
  // drive.
  if (path.size() >= 3 && path[1] == ':' && separator(path[2])) return true;
  return path.size() >= 2 && separator(path[0]) && separator(path[1]);
#else
  return !path.empty() && path[0] == '/';
#endif
}

std::vector<std::string> DirectoriesOf(const SearchRequest& request) {
  std::vector<std::string> directories;
  // One directory for each row, in the same order, so a row's index is also the index for Take.
  for (const cabinet::FolderRow& row : request.folderRows)
    directories.push_back(cabinet::ResolveFolderDirectory(request.cabinetDirectory, row));
  return directories;
}

}  // namespace

FolderListings::FolderListings(const SearchRequest& request, int threads)
    : FolderListings(DirectoriesOf(request), threads) {}

FolderListings::FolderListings(std::vector<std::string> directories, int threads) {
  // Sized before the first thread starts and not resized later, so workers can keep references to
  // its elements while unlocked.
  folders_.resize(directories.size());
  bool anyAhead = false;
  for (std::size_t i = 0; i < directories.size(); ++i) {
    folders_[i].ahead = IsAbsolute(directories[i]);
    anyAhead = anyAhead || folders_[i].ahead;
    folders_[i].directory = std::move(directories[i]);
  }
  if (!anyAhead) return;
  // A thread the system cannot start is not started: Take lists what no thread does.
  try {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
  }
}

FolderListings::~FolderListings() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock so that a worker about to wait cannot miss it. A worker in the middle of
    // a listing sees it only when that listing is done.
    ending_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::size_t FolderListings::NextAhead() const {
  // With two folders taken, indexes 2 to 5 qualify, including the one Take will ask for next.
  for (std::size_t i = taken_; i < folders_.size() && i < taken_ + kListedAhead; ++i)
    if (folders_[i].ahead && folders_[i].state == State::Waiting) return i;
  return folders_.size();
}

void FolderListings::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    std::size_t next = folders_.size();
    // The folder is found and marked under the same hold of the lock, so two workers cannot pick
    // the same one.
    changed_.wait(lock, [&] { return ending_ || (next = NextAhead()) < folders_.size(); });
    if (ending_) return;
    Folder& folder = folders_[next];
    folder.state = State::Listing;
    lock.unlock();
    bool listed = true;
    try {
      folder.listedAt = dosfs::StampNow();
      folder.failure = dosfs::ListFiles(folder.directory, folder.files);
    } catch (const std::bad_alloc&) {
      listed = false;
    }
    lock.lock();
    if (listed) {
      folder.state = State::Listed;
    } else {
      // Clearing `ahead` keeps workers from trying this folder again; back in Waiting, it is left
      // for Take to list.
      folder.files = {};
      folder.ahead = false;
      folder.state = State::Waiting;
    }
    changed_.notify_all();
  }
}

dosfs::ReadFailure FolderListings::Take(std::size_t index, std::vector<dosfs::ListedFile>& files,
                                        std::int64_t& listedAt) {
  std::unique_lock<std::mutex> lock(mutex_);
  Folder& folder = folders_[index];
  // Only a listing under way is waited for; a folder still Waiting is listed below on the calling
  // thread.
  changed_.wait(lock, [&] { return folder.state != State::Listing; });
  const bool listedAhead = folder.state == State::Listed;
  // From here no worker touches the folder, so its directory and failure can be read after
  // unlocking.
  folder.state = State::Taken;
  taken_ = index + 1;
  if (listedAhead) {
    files = std::move(folder.files);
    folder.files = {};
    listedAt = folder.listedAt;
  }
  lock.unlock();
  // The folders past this one may now be listed ahead.
  changed_.notify_all();
  if (listedAhead) return folder.failure;
  listedAt = dosfs::StampNow();
  return dosfs::ListFiles(folder.directory, files);
}

}  // namespace search
