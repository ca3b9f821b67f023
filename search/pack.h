// The pack: one file per cabinet index in the user's cache (search/pack_location.h) that holds,
// per folder, every file's fields exactly as the search loads them (LoadFile), so that a repeated
// search answers from memory with the rows a scan gives.
//
// A folder's part is used only when it is fresh: the folder's listing now (every file's name,
// size, last-write and change time, in listing order) equals the listing the part was written
// from, the index file is as it was (path, size, times) and the manifest's checksum holds.
// Anything else (no pack, another format version, a damaged manifest, a changed index) leaves
// the folder to the scan, and the scan writes its part again. Each file's record has a checksum
// of its own, checked right before the record is searched: a record that fails it is read from
// disk instead, as the scan reads it, and the damaged part is dropped from the pack, so that the
// next run writes it again.
//
// Layout (little-endian; offsets from the start of the file):
//   header   "QRXPACK\n", u32 version, u32 byte-order mark, u64 table offset, u64 table size,
//            u64 table checksum, u64 index size, i64 index write time, i64 index change time,
//            i64 written (seconds since 1970), str index path, u64 header checksum
//   records  each file's record, anywhere between the header and the table: the threads of a
//            search write their files' records side by side as they read them, so the records of
//            one folder may lie apart and among other folders' records and manifests
//   manifests per folder: u32 file count, then per file in listing order: str name, u64 size,
//            i64 write time, i64 change time, u64 offset and u64 size of its record, u64 checksum
//            of its record
//   table    u32 count; per part: str folder directory, u64 offset and u64 size of its manifest,
//            u64 checksum of the manifest
// A str is a u32 length and its bytes. A file's record: u8 1 for a message file (else 0 and
// nothing more), i32 record type; unless it is -1: the sent and received dates (3 bytes each),
// str subject, str second header, five fields (u8 located, str) for the author's name and
// address, the recipient's name and address and the text; for a thread file then u32 count and
// per message its dates, four str and its text field. Every checksum is PackChecksum's (from
// version 2: eight lanes; version 1 had four); the file's name is PackNameChecksum's of the index
// path. Version 3 names each record's place in its manifest (version 2 held a folder's records
// in one run, before its manifest).
//
// A run reads the table and the header in the mapping, and each manifest and record with a read
// of its own (MappedFile::Read), a window of records at a time (PackWindow), so that the pack's
// pages never count in the process's memory.
//
// The pack is written to a temporary file beside it and renamed into place, so a reader sees the
// old pack or the new one, never half of one. A search on several threads writes the records
// where they are made: each worker puts the records of a chunk of files it has read into the
// file with one write, at a place it takes by moving the file's end on (Place, WritePlaced),
// while the thread that delivers the folders writes only the manifests, the table and the header
// (bench/run.sh's "first search (writes the pack) / --no-cache": 1.6 with four threads, where the
// delivering thread's writing of every record made it 4 to 5). Records of a folder whose part is
// not written after all (a stop, a file that could not be read, one changed just before the
// listing) may stay in the file, named by no manifest; a run that writes the pack again copies
// only the parts it keeps.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dosfs/dosfs.h"
#include "search/loaded_file.h"
#include "text/block_queue.h"

namespace search {

inline constexpr std::uint32_t kPackVersion = 3;
// Longer than a tick of any file system's clock (Linux keeps the change time a jiffy, at most
// 10 ms, behind).
inline constexpr std::int64_t kRacyTicks = dosfs::kStampTicksPerSecond / 20;

// Whether a file with `stamp`, listed at `listedAt` (dosfs::StampNow), changed less than
// kRacyTicks before: it might change again within the same tick of the file system's clock,
// unseen by its times, so its folder's part is not written.
inline bool MayStillChange(const dosfs::FileStamp& stamp, std::int64_t listedAt) {
  return stamp.writeTime > listedAt - kRacyTicks || stamp.changeTime > listedAt - kRacyTicks;
}

// A fast checksum of bytes given in pieces; any changed byte changes it, with all but certainty.
// `kLanes` lanes each take every kLanes-th word of the bytes (little-endian 64-bit words in blocks
// of kLanes words, the last block filled with zeros), each word through a multiply and a fold; the
// value mixes the byte count and the lanes. With eight, AVX2 takes four lanes at a time where the
// processor has it.
template <int kLanes>
class LaneChecksum {
 public:
  LaneChecksum();
  void Add(const char* data, std::size_t size);
  std::uint64_t Value() const;

 private:
  friend std::uint64_t PortableChecksumOf(const char* data, std::size_t size);
  void Blocks(const char* data, std::size_t blocks);

  static constexpr std::size_t kBlock = kLanes * 8;
  bool portable_ = false;  // the portable code even where AVX2 is at hand
  std::uint64_t lanes_[kLanes];
  text::BlockQueue<kBlock> queue_;  // the bytes of a block not yet whole
  std::uint64_t total_ = 0;
};

// The checksum of the pack's records, manifests, table and header.
using PackChecksum = LaneChecksum<8>;
// The checksum that names a cabinet's pack (PackFileName): four lanes, as from the pack's first
// version on, so that a new version's pack takes the place of an old one and none is left behind.
using PackNameChecksum = LaneChecksum<4>;

// Where bytes of the pack lie and their checksum: a file's record (in the pack, or in the bytes it
// is made in), or a folder's manifest (a part, as the pack's table names it).
struct PackRecord {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint64_t checksum = 0;
};

// Appends the pack's record of `file` to `out`: where it lies in `out`, and its checksum.
PackRecord AppendPackedFile(const LoadedFile& file, std::string& out);

// The fresh part of one folder: its manifest, read from the pack; the records are read through a
// PackWindow.
class PackedFolder {
 public:
  PackedFolder() = default;
  PackedFolder(const PackedFolder&) = delete;
  PackedFolder& operator=(const PackedFolder&) = delete;

  std::size_t Files() const { return records_.size(); }
  // A record failed its checksum, or could not be read.
  bool Damaged() const { return damaged_.load(std::memory_order_relaxed); }
  // Whether file `index` has the stamp it had when its record was written.
  bool StampIs(std::size_t index, const dosfs::FileStamp& stamp) const { return stamps_[Entry(index)] == stamp; }
  // The record of file `index` as the pack holds it (AppendPackedFile's bytes), read again; false
  // when it no longer passes its checksum (the pack changed under the run) or cannot be read.
  bool Record(std::size_t index, std::string& record) const;

 private:
  friend class Pack;
  friend class PackWindow;
  // The manifest's entry of file `index` of the listing: the part may hold the files in another
  // order (a run that took them by name, one that took the directory's order).
  std::size_t Entry(std::size_t index) const { return order_.empty() ? index : order_[index]; }
  // Where the record of `entry` lies in the pack, and how long it is.
  std::uint64_t Begin(std::size_t entry) const { return records_[entry].offset; }
  std::size_t Size(std::size_t entry) const { return static_cast<std::size_t>(records_[entry].size); }

  const dosfs::MappedFile* mapping_ = nullptr;
  std::vector<std::uint32_t> order_;      // by listing index; empty: the manifest's own order
  std::size_t begin_ = 0;                 // the manifest's offset in the pack: the part's mark
  std::vector<PackRecord> records_;       // each file's record in the pack
  std::vector<dosfs::FileStamp> stamps_;  // of each file, as the manifest holds them
  mutable std::atomic<bool> damaged_{false};
};

// The records of a few files of one folder at a time, read from the pack into storage of its own
// (a window per thread), which every file's fields then view. Read rather than touched in the
// mapping, the pack's pages never enter the process's memory: no fault per page, nothing to let
// go after, and no lock of the page tables for several threads to contend for.
class PackWindow {
 public:
  // File `index` of `folder`'s listing, its views valid until the next call; the files after it,
  // up to `end`, may be read with it. False when its record is damaged or cannot be read (the
  // file is then to be read from disk). Several windows may read one folder at once.
  bool Load(const PackedFolder& folder, std::size_t index, std::size_t end, LoadedFile& file);

 private:
  // Reads files [first, end) of the listing, as many as about kWindowBytes hold and at least one;
  // false when the pack cannot be read.
  bool Fetch(const PackedFolder& folder, std::size_t first, std::size_t end);

  // Small enough to stay in a core's own cache between the read, the checksum and the search.
  static constexpr std::size_t kWindowBytes = std::size_t{256} << 10;

  // The part read from (a PackedFolder is filled again for each folder) and its files held.
  const dosfs::MappedFile* mapping_ = nullptr;
  std::size_t partBegin_ = 0;
  std::size_t first_ = 0, end_ = 0;
  std::vector<std::size_t> starts_;  // where each file's record begins in bytes_
  // Grown as a record needs, never shrunk; a record too large for the memory at hand is read from
  // disk, as the scan would read it.
  std::unique_ptr<char[]> bytes_;
  std::size_t capacity_ = 0;
};

// One part of the pack as its table holds it: its manifest's place.
using PackPart = PackRecord;

// What `cache status` shows of a pack.
struct PackSummary {
  std::string indexPath;
  std::uint64_t size = 0;
  std::int64_t written = 0;  // seconds since 1970
  int freshFolders = 0;
  int staleFolders = 0;  // changed, gone or damaged
  bool indexChanged = false;
};

class Pack {
 public:
  // The pack at `packPath` for the cabinet index at `indexPath` (an absolute path). A pack that is
  // missing or cannot be used answers no folder; with `writable` the parts of the folders walked
  // whole are written at Finish.
  Pack(std::string packPath, std::string indexPath, bool writable = true);
  ~Pack();
  Pack(const Pack&) = delete;
  Pack& operator=(const Pack&) = delete;

  // The part of the folder `directory` when it is fresh for `files`, its listing now.
  bool Fresh(const std::string& directory, const std::vector<dosfs::ListedFile>& files, PackedFolder& folder);
  // The part of the folder `directory` when its manifest names `files` in this order, their stamps
  // yet to be held against it (PackedFolder::StampIs) before a record is believed: a folder whose
  // files are stamped one by one, by several threads. A folder found stale afterwards has its part
  // written again (BeginFolder) or dropped (DropFolder).
  bool Candidate(const std::string& directory, const std::vector<dosfs::ListedFile>& files, PackedFolder& folder);

  // A folder scanned: BeginFolder, then per listed file in order its record, either AddFile
  // (the record's bytes, or the file's fields encoded in place) or AddPlaced (a record a worker
  // has put in the pack with Place), then EndFolder with the files and their stamps, taken before
  // they were read; `whole` false when not every file was read (a stop, a file that could not be
  // opened), and the part is dropped. `listedAt` is the time (dosfs::StampNow) taken before the
  // files were listed and stamped: a folder with a file that MayStillChange is not written (the
  // next run writes it).
  void BeginFolder(const std::string& directory);
  void AddFile(std::string_view record);
  void AddFile(const LoadedFile& file);
  void AddPlaced(const PackRecord& record);
  void EndFolder(bool whole, const std::vector<dosfs::ListedFile>& files, std::int64_t listedAt);
  // Writes `bytes`, records made by AppendPackedFile, at a place of their own in the pack, and
  // moves each of `records` (theirs) from its place in `bytes` to its place in the pack, for
  // AddPlaced. Called on several threads at once, in any order; false when the pack is not being
  // written (it is not wanted, or writing it failed): the records are then in no part.
  bool Place(std::string_view bytes, std::vector<PackRecord>& records);
  // A folder answered from the pack held a damaged record: its part is dropped at Finish.
  void DropFolder(const std::string& directory);

  // Puts the new pack in place when this run wrote a part. False, with the reason, when the pack
  // could not be written; the one on disk is then left as it was (or absent).
  bool Finish(std::string& error);

  // For `cache status`: false when `packPath` holds no pack of this format.
  static bool Summarize(const std::string& packPath, PackSummary& summary);

 private:
  bool OpenOld();
  // With `files`, the part must name them in order, and with `stamps` have their stamps too.
  bool FreshPart(const PackPart& part, const std::vector<dosfs::ListedFile>* files, bool stamps,
                 PackedFolder& folder) const;
  // True once the temporary file is there to be written (made by the first caller).
  bool StartWriting();
  void MakeTemporary();  // with writing_ held
  // Writes `bytes` at a place of their own: the offset, or false once writing has failed.
  bool Append(std::string_view bytes, std::uint64_t& offset);
  // The record in pending_ from `begin` on has been added, with its checksum.
  void Added(std::size_t begin, std::uint64_t checksum);
  // The records added by AddFile and not yet written go out as one write.
  void FlushPending();
  // The manifest of the part begun, naming `files` and the records added.
  void WriteManifest(const std::vector<dosfs::ListedFile>& files);
  void Fail(const std::string& why);
  void FailHeld(const std::string& why);  // with writing_ held

  const std::string packPath_;
  const std::string indexPath_;
  const bool writable_;
  dosfs::FileStamp indexStamp_;
  bool indexKnown_ = false;

  dosfs::MappedFile old_;
  std::map<std::string, PackPart> oldParts_;  // by folder directory: the parts that may be used
  std::set<std::string> superseded_;          // folders found stale or scanned in this run

  // Writing: the temporary file is made at the first write, by whichever thread comes first;
  // each write takes its place by moving `written_` on, so the threads never wait for another's
  // bytes.
  std::mutex writing_;  // over making the file and failure_
  std::atomic<bool> started_{false};
  std::atomic<bool> failed_{false};
  std::string tempPath_;
  dosfs::OutputFile temp_;
  std::atomic<std::uint64_t> written_{0};  // the end of the bytes placed in the temporary file
  std::string failure_;                    // why writing stopped; empty while it goes on

  // The part being written, on the thread that delivers the folders.
  std::map<std::string, PackPart> newParts_;
  std::string partDirectory_;
  std::vector<PackRecord> partRecords_;
  std::string pending_;                     // AddFile's records not yet written
  std::vector<PackRecord> pendingRecords_;  // theirs, with offsets in pending_
  bool dropped_ = false;                    // a part of the old pack is to be left out
  std::string scratch_;
};

}  // namespace search
