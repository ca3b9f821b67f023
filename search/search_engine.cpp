#include "search/search_engine.h"

#include <algorithm>

#include "cabinet/cabinet.h"
#include "platform/dosfs/dosfs.h"
#include "search/file_search.h"
#include "search/matcher.h"

namespace search {
namespace {

// The one-thread run's rows go to the observer as they are found; a refused row stops the run.
class ObserverSink : public RowSink {
 public:
  ObserverSink(std::int16_t& stopRequested, SearchObserver& observer, int& rowsAdded)
      : stop_(stopRequested), observer_(observer), rowsAdded_(rowsAdded) {}
  bool Stopped() const override { return stop_ != 0; }
  void Add(std::string row, const FoundMessage& message) override {
    if (observer_.AddRow(row, message))
      ++rowsAdded_;
    else
      stop_ = 1;
  }

 private:
  std::int16_t& stop_;
  SearchObserver& observer_;
  int& rowsAdded_;
};

}  // namespace

SearchOutcome SearchEngine::Run(const SearchRequest& request, std::int16_t& stopRequested, SearchObserver& observer) {
  SearchOutcome outcome;
  const QueryMatcher matcher(request.query);
  const FileSearch fileSearch(matcher, request);
  ObserverSink sink(stopRequested, observer, outcome.rowsAdded);
  const int folderCount = static_cast<int>(request.folderRows.size());
  int foldersDone = 0;
  std::vector<std::string> names;
  for (const cabinet::FolderRow& row : request.folderRows) {
    if (stopRequested != 0) break;
    const std::string& folderName = row.displayName;
    observer.FolderStarted(folderName);
    const std::string directory = cabinet::ResolveFolderDirectory(request.cabinetDirectory, row);
    if (!observer.EnterDirectory(directory)) {
      outcome.end = SearchEnd::DirectoryError;
      outcome.directory = directory;
      outcome.folder = row;
      return outcome;
    }
    const std::string nativeDirectory = dosfs::NativePath(directory);
    const std::string& rowDirectory = request.diskPaths ? nativeDirectory : directory;
    // One enumeration gives both the count and the walk: the same entries, in the same order,
    // as enumerating twice.
    names.clear();
    const dosfs::ReadFailure listed =
        dosfs::ForEachFile(directory, [&names](const std::string& name) { names.push_back(name); });
    if (listed.Failed()) observer.ListFailed(rowDirectory, listed);
    if (request.filesByName) std::sort(names.begin(), names.end());
    const int fileCount = static_cast<int>(names.size());
    int filesDone = 0;
    // The names come from the listing exactly as the file system spells them, so they open
    // relative to the folder's native directory, resolved and opened once per folder.
    const dosfs::FileReader folder(nativeDirectory);
    files_.Begin(folder, names.data(), names.size(), cabinet::kMessageFileRule);
    for (const std::string& name : names) {
      if (stopRequested != 0) break;
      observer.FileStarted();
      rowPath_.assign(rowDirectory).append(1, dosfs::kSeparator).append(name);
      std::string_view bytes;
      const bool read = files_.Next(bytes);
      if (files_.Failure().Failed() && !observer.FileFailed(rowDirectory, name, files_.Failure())) {
        stopRequested = 1;
        break;
      }
      if (read) fileSearch.Search(row, rowPath_, cabinet::MessageStream(bytes.data(), bytes.size()), sink);
      observer.FileDone(++filesDone, fileCount);
    }
    observer.FolderDone(++foldersDone, folderCount, fileCount);
  }
  outcome.end = stopRequested != 0 ? SearchEnd::Stopped : SearchEnd::Finished;
  return outcome;
}

}  // namespace search
