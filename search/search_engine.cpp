#include "search/search_engine.h"

#include <optional>

#include "cabinet/cabinet.h"
#include "platform/dosfs/dosfs.h"
#include "search/file_search.h"
#include "search/folder_listings.h"
#include "search/matcher.h"
#include "search/pack.h"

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
  std::vector<dosfs::ListedFile> listed;
  PackedFolder packed;
  PackWindow window;
  std::optional<FolderListings> ownListings;
  FolderListings* listings = request.listings;
  if (request.pack && !listings) listings = &ownListings.emplace(request, 0);
  for (std::size_t folderIndex = 0; folderIndex < request.folderRows.size(); ++folderIndex) {
    const cabinet::FolderRow& row = request.folderRows[folderIndex];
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
    std::int64_t listedAt = 0;
    dosfs::ReadFailure listFailure;
    if (request.pack) {
      listFailure = listings->Take(folderIndex, listed, listedAt);
      if (request.filesByName) SortByName(listed);
      for (const dosfs::ListedFile& file : listed) names.push_back(file.name);
    } else {
      listFailure = dosfs::ForEachFile(directory, [&names](const std::string& name) { names.push_back(name); });
      if (request.filesByName) SortByName(names);
    }
    if (listFailure.Failed()) observer.ListFailed(rowDirectory, listFailure);
    const int fileCount = static_cast<int>(names.size());
    int filesDone = 0;
    const bool fromPack = request.pack && request.pack->Fresh(directory, listed, packed);
    const bool writesPart = request.pack && !fromPack;
    if (fromPack)
      observer.FromPack();
    else if (writesPart)
      request.pack->BeginFolder(directory);
    bool whole = !listFailure.Failed();  // listed whole, and every file read whole
    // The names come from the listing exactly as the file system spells them, so they open
    // relative to the folder's native directory, resolved and opened once per folder.
    const dosfs::FileReader folder(nativeDirectory);
    if (!fromPack) files_.Begin(folder, names.data(), names.size(), cabinet::kMessageFileRule);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (stopRequested != 0) break;
      observer.FileStarted();
      rowPath_.assign(rowDirectory).append(1, dosfs::kSeparator).append(names[i]);
      // A damaged record of the pack is read from disk, as the scan reads the file.
      bool read = fromPack && window.Load(packed, i, names.size(), loaded_);
      if (!read) {
        std::string_view bytes;
        dosfs::ReadFailure failure;
        if (fromPack) {
          failure = folder.ReadWholeFile(names[i], fileBytes_, cabinet::kMessageFileRule);
          read = !failure.Failed() || failure.kind == dosfs::ReadFailure::Kind::TooLarge;
          bytes = std::string_view(fileBytes_.Data(), fileBytes_.Size());
        } else {
          read = files_.Next(bytes);
          failure = files_.Failure();
        }
        // A file not read whole keeps its folder out of the pack.
        whole = whole && !failure.Failed();
        if (failure.Failed() && !observer.FileFailed(rowDirectory, names[i], failure)) {
          stopRequested = 1;
          break;
        }
        if (read) LoadFile(cabinet::MessageStream(bytes.data(), bytes.size()), loaded_);
        if (read && writesPart) request.pack->AddFile(loaded_);
      }
      if (read) fileSearch.Search(row, rowPath_, loaded_, sink);
      observer.FileDone(++filesDone, fileCount);
    }
    if (fromPack && packed.Damaged()) request.pack->DropFolder(directory);
    if (writesPart) request.pack->EndFolder(whole && filesDone == fileCount, listed, listedAt);
    observer.FolderDone(++foldersDone, folderCount, fileCount);
  }
  outcome.end = stopRequested != 0 ? SearchEnd::Stopped : SearchEnd::Finished;
  return outcome;
}

}  // namespace search
