#include "search/parallel_search.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "cabinet/cabinet.h"
#include "platform/dosfs/dosfs.h"
#include "search/file_search.h"
#include "search/matcher.h"
#include "search/pack.h"

namespace search {
namespace {

// At most this many files per chunk, so that one large folder keeps every thread busy; and at
// most this many chunks per thread listed ahead of the one being delivered.
constexpr std::size_t kChunkFiles = 64;
constexpr std::size_t kChunksAheadPerThread = 4;
// With a formatter a chunk holds the formatted bytes of all its messages, and the delivering
// thread (which writes them out) is the slower side: fewer chunks are listed ahead.
constexpr std::size_t kFormattedChunksAheadPerThread = 2;
// A worker's descriptors: its ring and the file it reads on its own.
constexpr int kWorkerDescriptors = 2;

// One selected folder row, as the run walks it.
struct Folder {
  cabinet::FolderRow row;
  std::string directory;
  std::string rowDirectory;  // as the rows' paths spell it
  bool entered = false;
  dosfs::ReadFailure listFailure;  // why it could not be listed whole
  std::vector<std::string> names;  // its files, in enumeration order
  std::unique_ptr<dosfs::FileReader> reader;
  // With a pack: the same files and their stamps, which the workers take chunk by chunk where
  // the listing holds none, before they read a file.
  std::vector<dosfs::ListedFile> listed;
  bool stamped = false;       // the listing held the stamps
  std::int64_t listedAt = 0;  // when it was listed (dosfs::StampNow)
  // The pack's part names these files: a chunk whose stamps all match it is answered from it.
  bool candidate = false;
  PackedFolder packed;
  // A worker met a file that keeps the folder's part out of the pack (one that could not be read
  // whole, or one changed just before the listing): the records of its chunks are not written.
  std::atomic<bool> partLost{false};
};

// A found message that owns its fields, kept by a worker until its turn comes. The folder is
// the chunk's, which outlives it; the row's folder name is that folder's display name, and the
// row's subject and the texts' are the one subject of the file, so neither is kept twice.
class StoredMessage {
 public:
  explicit StoredMessage(const FoundMessage& message)
      : secondHeader_(message.hit.secondHeader),
        subject_(message.hit.subject),
        path_(message.hit.path),
        sent_(message.hit.sent),
        received_(message.hit.received),
        position_(message.hit.position),
        recordType_(message.recordType),
        authorName_(message.texts.authorName),
        authorAddress_(message.texts.authorAddress),
        recipientName_(message.texts.recipientName),
        recipientAddress_(message.texts.recipientAddress),
        text_(message.texts.text),
        fileKey_(message.fileKey) {}

  // The observer's AddRow with the message as it was found.
  bool Deliver(const std::string& row, const cabinet::FolderRow& folder, SearchObserver& observer) const {
    HitFields hit;
    hit.folderName = folder.displayName;
    hit.secondHeader = secondHeader_;
    hit.subject = subject_;
    hit.path = path_;
    hit.sent = sent_;
    hit.received = received_;
    hit.position = position_;
    MessageTexts texts;
    texts.subject = subject_;
    texts.authorName = authorName_.View();
    texts.authorAddress = authorAddress_.View();
    texts.recipientName = recipientName_.View();
    texts.recipientAddress = recipientAddress_.View();
    texts.text = text_.View();
    return observer.AddRow(row, {hit, folder, recordType_, texts, fileKey_});
  }

 private:
  struct Field {
    explicit Field(const cabinet::FieldText& field) : located(field.located), text(field.text) {}
    cabinet::FieldText View() const { return {located, text}; }
    bool located;
    std::string text;
  };

  std::string secondHeader_, subject_, path_;
  cabinet::MessageDate sent_, received_;
  long position_;
  int recordType_;
  Field authorName_, authorAddress_, recipientName_, recipientAddress_, text_;
  cabinet::ContentKey fileKey_;
};

struct FileResult {
  bool read = false;           // its bytes were searched
  dosfs::ReadFailure failure;  // why it could not be read whole
  bool fromPack = false;       // its record came from the pack
  std::vector<std::string> rows;
  std::vector<StoredMessage> messages;  // one per row, without a formatter
  // With one: where the file's bytes begin in the chunk's, and where each row's end.
  std::size_t formattedBegin = 0;
  std::vector<std::size_t> formattedEnds;
};

// Files [first, first + count) of one folder; a folder without files (or one that cannot be
// entered) has one chunk of none, done when made.
struct Chunk {
  std::shared_ptr<Folder> folder;
  std::size_t number = 0;  // of the run's chunks, from 0 in delivery order
  std::size_t first = 0;
  std::size_t count = 0;
  bool last = false;  // the folder's last chunk
  bool done = false;
  std::vector<FileResult> results;
  std::string formatted;  // the formatter's bytes of every row of the chunk, in order
  // With a pack: where the worker put the records of its files read from disk, one per file
  // (the others' empty); none when they were not written.
  std::vector<PackRecord> records;
};

class WorkerSink : public RowSink {
 public:
  WorkerSink(const std::atomic<bool>& stop, const MessageFormatter* formatter, FileResult& result,
             std::string& formatted)
      : stop_(stop), formatter_(formatter), result_(result), formatted_(formatted) {}
  bool Stopped() const override { return stop_.load(std::memory_order_relaxed); }
  void Add(std::string row, const FoundMessage& message) override {
    result_.rows.push_back(std::move(row));
    if (formatter_) {
      formatter_->Format(message, formatted_);
      result_.formattedEnds.push_back(formatted_.size());
    } else {
      result_.messages.emplace_back(message);
    }
  }

 private:
  const std::atomic<bool>& stop_;
  const MessageFormatter* const formatter_;
  FileResult& result_;
  std::string& formatted_;
};

class ParallelRun {
 public:
  ParallelRun(const SearchRequest& request, int threads, std::int16_t& stopRequested, SearchObserver& observer)
      : request_(request),
        formatter_(observer.Formatter()),
        chunksPerThread_(formatter_ ? kFormattedChunksAheadPerThread : kChunksAheadPerThread),
        threads_(static_cast<std::size_t>(
            dosfs::ThreadsForDescriptors(threads, kWorkerDescriptors + static_cast<int>(chunksPerThread_)))),
        chunksAhead_(threads_ * chunksPerThread_),
        stopRequested_(stopRequested),
        observer_(observer),
        matcher_(request.query),
        pack_(request.pack) {}

  SearchOutcome Run() {
    std::vector<std::thread> workers;
    // A thread the system cannot start (short of memory or of threads) is not started; the run
    // goes on with those that are, or on this thread alone.
    try {
      for (std::size_t i = 0; i < threads_; ++i) workers.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
    }
    if (workers.empty()) return SearchEngine().Run(request_, stopRequested_, observer_);
    Deliver();
    stop_ = true;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    workReady_.notify_all();
    for (std::thread& worker : workers) worker.join();
    return outcome_;
  }

 private:
  // The calling thread: lists folders ahead and delivers the chunks in order, as the one-thread
  // run makes its callbacks.
  void Deliver() {
    const int folderCount = static_cast<int>(request_.folderRows.size());
    int foldersDone = 0;
    int filesDone = 0;
    bool folderWhole = true;  // the folder was listed whole and every file delivered so far read whole
    // A candidate folder: some of its files were read from disk (stale or damaged records),
    // the places of their records kept by their index until the part is written again.
    bool rewrite = false;
    std::map<std::size_t, PackRecord> kept;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      while (queue_.size() < chunksAhead_ && ListNextFolder(lock)) {
      }
      if (outOfMemory_) {
        outcome_.end = SearchEnd::OutOfMemory;
        return;
      }
      if (queue_.empty()) break;
      Chunk& chunk = queue_.front();
      if (!chunk.done) {
        chunkDone_.wait(lock);
        continue;
      }
      lock.unlock();
      const Folder& folder = *chunk.folder;
      const int fileCount = static_cast<int>(folder.names.size());
      if (chunk.first == 0) {
        if (Stopped()) break;
        observer_.FolderStarted(folder.row.displayName);
        if (!folder.entered) {
          outcome_.end = SearchEnd::DirectoryError;
          outcome_.directory = folder.directory;
          outcome_.folder = folder.row;
          return;
        }
        if (folder.listFailure.Failed()) observer_.ListFailed(folder.rowDirectory, folder.listFailure);
        filesDone = 0;
        folderWhole = !folder.listFailure.Failed();
        rewrite = false;
        kept.clear();
        if (folder.candidate)
          observer_.FromPack();
        else if (pack_)
          pack_->BeginFolder(folder.directory);
      }
      bool endsEarly = false;  // the folder's file loop ends before its last file
      for (std::size_t i = 0; i < chunk.count; ++i) {
        if (Stopped()) {
          endsEarly = true;
          break;
        }
        observer_.FileStarted();
        const FileResult& result = chunk.results[i];
        if (pack_ && result.read && !result.fromPack) {
          // Records the worker did not write keep the folder out of the pack.
          folderWhole = folderWhole && chunk.records.size() == chunk.count;
          rewrite = rewrite || folder.candidate;
          if (folderWhole && folder.candidate)
            kept[chunk.first + i] = chunk.records[i];
          else if (folderWhole)
            pack_->AddPlaced(chunk.records[i]);
        }
        folderWhole = folderWhole && result.read && !result.failure.Failed();
        if (result.failure.Failed() &&
            !observer_.FileFailed(folder.rowDirectory, folder.names[chunk.first + i], result.failure)) {
          stopRequested_ = 1;
          endsEarly = true;
          break;
        }
        for (std::size_t r = 0; r < result.rows.size(); ++r) {
          if (Stopped()) break;
          if (Deliver(chunk, result, r))
            ++outcome_.rowsAdded;
          else
            stopRequested_ = 1;
        }
        observer_.FileDone(++filesDone, fileCount);
      }
      endsEarly = endsEarly || Stopped();
      if (pack_ && (endsEarly || chunk.last)) EndPart(folder, folderWhole && !endsEarly, rewrite, kept);
      if (endsEarly || chunk.last) observer_.FolderDone(++foldersDone, folderCount, fileCount);
      lock.lock();
      queue_.pop_front();
      ++delivered_;
      workReady_.notify_all();
      if (Stopped()) break;
    }
    outcome_.end = Stopped() ? SearchEnd::Stopped : SearchEnd::Finished;
  }

  // The folder's part at its end: written as it streamed in, written again from the pack's records
  // and the `kept` ones read from disk, or dropped.
  void EndPart(const Folder& folder, bool whole, bool rewrite, const std::map<std::size_t, PackRecord>& kept) {
    if (!folder.candidate) {
      pack_->EndFolder(whole, folder.listed, folder.listedAt);
    } else if (rewrite && whole) {
      // A record of the pack that fails its checksum now leaves the folder out of the pack.
      pack_->BeginFolder(folder.directory);
      bool sound = true;
      std::string record;
      for (std::size_t i = 0; i < folder.names.size() && sound; ++i) {
        const auto found = kept.find(i);
        if (found != kept.end()) {
          pack_->AddPlaced(found->second);
        } else {
          sound = folder.packed.Record(i, record);
          if (sound) pack_->AddFile(record);
        }
      }
      pack_->EndFolder(sound, folder.listed, folder.listedAt);
    } else if (rewrite || folder.packed.Damaged()) {
      pack_->DropFolder(folder.directory);
    }
  }

  // The observer's AddRow, or AddFormatted, for row `r` of `result`, a file of `chunk`.
  bool Deliver(const Chunk& chunk, const FileResult& result, std::size_t r) {
    if (!formatter_) return result.messages[r].Deliver(result.rows[r], chunk.folder->row, observer_);
    const std::size_t begin = r == 0 ? result.formattedBegin : result.formattedEnds[r - 1];
    return observer_.AddFormatted(result.rows[r],
                                  std::string_view(chunk.formatted).substr(begin, result.formattedEnds[r] - begin));
  }

  // Lists the next folder into chunks at the end of the queue; false when no folder is left.
  // Called with the lock held; lists without it.
  bool ListNextFolder(std::unique_lock<std::mutex>& lock) {
    if (nextFolder_ == request_.folderRows.size() || listingEnded_) return false;
    const cabinet::FolderRow& row = request_.folderRows[nextFolder_++];
    auto folder = std::make_shared<Folder>();
    lock.unlock();
    folder->row = row;
    folder->directory = cabinet::ResolveFolderDirectory(request_.cabinetDirectory, row);
    folder->entered = observer_.EnterDirectory(folder->directory);
    if (folder->entered && pack_) {
      folder->listedAt = dosfs::StampNow();
      folder->stamped = dosfs::kListingHoldsStamps;
      if (folder->stamped)
        folder->listFailure = dosfs::ListFiles(folder->directory, folder->listed);
      else
        folder->listFailure = dosfs::ForEachFile(folder->directory, [&folder](const std::string& name) {
          folder->listed.push_back({name, {}});
        });
      if (request_.filesByName) SortByName(folder->listed);
      for (const dosfs::ListedFile& file : folder->listed) folder->names.push_back(file.name);
      folder->candidate = pack_->Candidate(folder->directory, folder->listed, folder->packed);
    } else if (folder->entered) {
      folder->listFailure =
          dosfs::ForEachFile(folder->directory, [&folder](const std::string& name) { folder->names.push_back(name); });
      if (request_.filesByName) SortByName(folder->names);
    }
    if (folder->entered) {
      const std::string nativeDirectory = dosfs::NativePath(folder->directory);
      folder->rowDirectory = request_.diskPaths ? nativeDirectory : folder->directory;
      folder->reader = std::make_unique<dosfs::FileReader>(nativeDirectory);
    }
    lock.lock();
    if (!folder->entered) listingEnded_ = true;
    const std::size_t files = folder->names.size();
    const std::size_t perChunk = std::clamp<std::size_t>((files + threads_ - 1) / threads_, 1, kChunkFiles);
    std::size_t first = 0;
    do {
      Chunk chunk;
      chunk.folder = folder;
      chunk.number = listed_++;
      chunk.first = first;
      chunk.count = std::min(perChunk, files - first);
      first += chunk.count;
      chunk.last = first == files;
      chunk.done = chunk.count == 0;
      queue_.push_back(std::move(chunk));
      if (!queue_.back().done) toTake_.push_back(&queue_.back());
    } while (first < files);
    workReady_.notify_all();
    return true;
  }

  // A worker thread: takes the next chunk not yet taken, once it lies within the chunks listed
  // ahead of the one being delivered, searches its files and marks it done. So however large a
  // folder, no more chunks are held at once than the delivery window. Out of memory, it ends
  // the run.
  void Work() {
    Chunk* chunk = nullptr;
    try {
      Search(chunk);
    } catch (const std::bad_alloc&) {
      std::lock_guard<std::mutex> lock(mutex_);
      outOfMemory_ = true;
      stop_ = true;
      if (chunk) chunk->done = true;
      chunkDone_.notify_one();
    }
  }

  void Search(Chunk*& taken) {
    dosfs::FileSequence files;
    const FileSearch fileSearch(matcher_, request_);
    std::string rowPath;
    std::string formatted;  // a chunk's bytes as they grow; the chunk keeps an exact copy
    LoadedFile loaded;
    dosfs::FileBytes fileBytes;  // a damaged record's file, read from disk
    std::string packed;          // with a pack: the records of a chunk's files read from disk
    PackWindow window;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      workReady_.wait(lock, [this] {
        return finished_ || (!toTake_.empty() && toTake_.front()->number < delivered_ + chunksAhead_);
      });
      if (finished_) return;
      Chunk& chunk = *toTake_.front();
      toTake_.pop_front();
      taken = &chunk;
      lock.unlock();
      Folder& folder = *chunk.folder;
      chunk.results.resize(chunk.count);
      // The chunk is answered from the pack when its files' stamps, taken before any of them is
      // read, are those of the part. Each worker stamps the files of its own chunks.
      bool fresh = folder.candidate;
      for (std::size_t i = 0; i < chunk.count && pack_; ++i) {
        dosfs::ListedFile& file = folder.listed[chunk.first + i];
        const bool stamped = folder.stamped || folder.reader->Stamp(file.name, file.stamp);
        fresh = fresh && stamped && folder.packed.StampIs(chunk.first + i, file.stamp);
        if (stamped && MayStillChange(file.stamp, folder.listedAt)) folder.partLost = true;
      }
      packed.clear();
      chunk.records.clear();
      if (!fresh)
        files.Begin(*folder.reader, folder.names.data() + chunk.first, chunk.count, cabinet::kMessageFileRule);
      for (std::size_t i = 0; i < chunk.count && !stop_.load(std::memory_order_relaxed); ++i) {
        const std::string& name = folder.names[chunk.first + i];
        FileResult& result = chunk.results[i];
        // A damaged record of the pack is read from disk, as the scan reads the file.
        result.fromPack = fresh && window.Load(folder.packed, chunk.first + i, chunk.first + chunk.count, loaded);
        result.read = result.fromPack;
        if (!result.fromPack) {
          std::string_view bytes;
          if (fresh) {
            result.failure = folder.reader->ReadWholeFile(name, fileBytes, cabinet::kMessageFileRule);
            result.read = !result.failure.Failed() || result.failure.kind == dosfs::ReadFailure::Kind::TooLarge;
            bytes = std::string_view(fileBytes.Data(), fileBytes.Size());
          } else {
            result.read = files.Next(bytes);
            result.failure = files.Failure();
          }
          if (result.read) LoadFile(cabinet::MessageStream(bytes.data(), bytes.size()), loaded);
          if (pack_ && result.read) chunk.records.push_back(AppendPackedFile(loaded, packed));
          if (result.failure.Failed() || !result.read) folder.partLost = true;
        }
        if (pack_ && chunk.records.size() == i) chunk.records.emplace_back();
        if (!result.read) continue;
        rowPath.assign(folder.rowDirectory).append(1, dosfs::kSeparator).append(name);
        result.formattedBegin = formatted.size();
        WorkerSink sink(stop_, formatter_, result, formatted);
        fileSearch.Search(folder.row, rowPath, loaded, sink);
      }
      // The chunk's records go into the pack from here, beside those of the other workers.
      if (!packed.empty() && (folder.partLost || !pack_->Place(packed, chunk.records))) chunk.records.clear();
      chunk.formatted = formatted;
      formatted.clear();
      lock.lock();
      chunk.done = true;
      taken = nullptr;
      chunkDone_.notify_one();
    }
  }

  // Whether the run must end: the caller's flag, read after every callback.
  bool Stopped() const { return stopRequested_ != 0; }

  const SearchRequest& request_;
  const MessageFormatter* const formatter_;
  const std::size_t chunksPerThread_;
  // Threads the descriptors allow: each worker holds its ring and the file it reads on its own,
  // and each folder listed ahead (at most one per chunk of the window) its directory.
  const std::size_t threads_;
  const std::size_t chunksAhead_;  // the delivery window: chunks listed ahead, taken or not
  std::int16_t& stopRequested_;
  SearchObserver& observer_;
  const QueryMatcher matcher_;
  Pack* const pack_;  // the workers read it only through their folders' PackedFolder
  SearchOutcome outcome_;

  std::mutex mutex_;
  std::condition_variable workReady_;  // a chunk to take, or the end
  std::condition_variable chunkDone_;
  std::deque<Chunk> queue_;     // listed chunks, from the next one to deliver on
  std::deque<Chunk*> toTake_;   // those of them that no worker has taken yet
  std::size_t listed_ = 0;      // chunks listed
  std::size_t delivered_ = 0;   // chunks delivered: the window begins at this number
  std::size_t nextFolder_ = 0;  // the next folder row to list
  bool listingEnded_ = false;   // a folder could not be entered
  bool finished_ = false;
  bool outOfMemory_ = false;       // a worker could not get memory
  std::atomic<bool> stop_{false};  // set at the end of the run: workers stop at their next file
};

}  // namespace

SearchOutcome RunInParallel(const SearchRequest& request, int threads, std::int16_t& stopRequested,
                            SearchObserver& observer) {
  if (threads < 2) return SearchEngine().Run(request, stopRequested, observer);
  return ParallelRun(request, threads, stopRequested, observer).Run();
}

int UsableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? static_cast<int>(count) : 1;
}

}  // namespace search
