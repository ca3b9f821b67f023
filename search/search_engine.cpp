#include "search/search_engine.h"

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
    // One enumeration gives both the count and the walk: the same entries, in the same order,
    // as enumerating twice. A directory that was entered but cannot be listed has no files.
    names.clear();
    dosfs::ForEachFile(directory, [&names](const std::string& name) { names.push_back(name); });
    const int fileCount = static_cast<int>(names.size());
    int filesDone = 0;
    // The names come from the listing exactly as the file system spells them, so they open
    // relative to the folder's native directory, resolved and opened once per folder.
    const std::string nativeDirectory = dosfs::NativePath(directory);
    const std::string& rowDirectory = request.diskPaths ? nativeDirectory : directory;
    const dosfs::FileReader folder(nativeDirectory);
    files_.Begin(folder, names.data(), names.size());
    for (const std::string& name : names) {
      if (stopRequested != 0) break;
      observer.FileStarted();
      rowPath_.assign(rowDirectory).append(1, dosfs::kSeparator).append(name);
      std::string_view bytes;
      if (files_.Next(bytes)) {
        fileSearch.Search(row, rowPath_, cabinet::MessageStream(bytes.data(), bytes.size()), sink);
      } else if (!observer.OpenFailed(name)) {
        stopRequested = 1;
        break;
      }
      observer.FileDone(++filesDone, fileCount);
    }
    observer.FolderDone(++foldersDone, folderCount, fileCount);
  }
  outcome.end = stopRequested != 0 ? SearchEnd::Stopped : SearchEnd::Finished;
  return outcome;
}

}  // namespace search
