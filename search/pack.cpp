/*
 * Stores what LoadFile finds in the files of many folders as one checksummed pack, and gives it
 * back while the folders' listings still match. Writing goes from the inside out into a temporary
 * file: records, their folder's manifest, the table of folders, and at last the header at offset
 * 0, before Finish renames the file over the old pack. Reading goes the other way, and each level
 * holds the checksum of the next. A folder is written by BeginFolder, one add for each file in
 * listing order, and EndFolder; Finish comes once, after the last folder.
 */
#include "search/pack.h"
#include "search/pack_testing.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <new>
#include <unordered_map>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace search {
namespace {

constexpr char kMagic[8] = {'Q', 'R', 'X', 'P', 'A', 'C', 'K', '\n'};
// Numbers are copied in the machine's own byte order, so a pack written under the other order
// shows this mark as 0x04030201 and ReadHeader refuses it.
constexpr std::uint32_t kByteOrderMark = 0x01020304;
// A file's record: message file or not.
constexpr std::uint8_t kNotMessage = 0;
constexpr std::uint8_t kMessage = 1;

// The records added by AddFile go out in writes of about this size.
constexpr std::size_t kPendingBytes = std::size_t{1} << 20;

// It must stay odd: multiplying by an odd number modulo 2^64 can be undone, and Mix is a bijection
// only because of that.
constexpr std::uint64_t kMixFactor = 0x9E3779B97F4A7C15;

// One step of a lane: a bijection of the lane for each word, so no single changed word can leave
// it as it was.
std::uint64_t Mix(std::uint64_t lane, std::uint64_t word) {
  // The xor and the multiplication can be undone, and so can the shift below, since it leaves the
  // upper 32 bits as they were. The shift also brings high bits down, which a multiplication alone
  // never does.
  lane = (lane ^ word) * kMixFactor;
  return lane ^ (lane >> 32);
}

// Blocks of a checksum's lanes, one word each, in portable code.
template <int kLanes>
void MixBlocks(std::uint64_t* lanes, const char* data, std::size_t blocks) {
  for (; blocks > 0; --blocks, data += kLanes * 8) {
    for (int lane = 0; lane < kLanes; ++lane) {
      std::uint64_t word;
      std::memcpy(&word, data + lane * 8, 8);
      lanes[lane] = Mix(lanes[lane], word);
    }
  }
}

constexpr std::uint64_t kFirstLanes[8] = {0x243F6A8885A308D3, 0x13198A2E03707344, 0xA4093822299F31D0,
                                          0x082EFA98EC4E6C89, 0x452821E638D01377, 0xBE5466CF34E90C6C,
                                          0xC0AC29B7C97C50DD, 0x3F84D5B5B5470917};

#if defined(__x86_64__) || defined(__i386__)
#define QUARRIX_AVX2_CHECKSUM 1
// Mix on four lanes at once: the low 64 bits of the product from three 32-bit ones.
__attribute__((target("avx2"), always_inline)) inline __m256i Avx2Mix(__m256i lane, __m256i word) {
  const __m256i low = _mm256_set1_epi64x(static_cast<long long>(kMixFactor & 0xFFFFFFFF));
  const __m256i high = _mm256_set1_epi64x(static_cast<long long>(kMixFactor >> 32));
  const __m256i x = _mm256_xor_si256(lane, word);
  // The product's low 64 bits are low*low plus the two cross products shifted up by 32; high*high
  // falls wholly above bit 63. In decimal digits, 23 * 45 modulo 100 is 3*5 + (2*5 + 3*4)*10 =
  // 235, which leaves 35, as 1035 does.
  const __m256i cross = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(x, 32), low), _mm256_mul_epu32(x, high));
  const __m256i product = _mm256_add_epi64(_mm256_mul_epu32(x, low), _mm256_slli_epi64(cross, 32));
  return _mm256_xor_si256(product, _mm256_srli_epi64(product, 32));
}

// MixBlocks of eight lanes with AVX2, on processors that have it (asked once, at run time).
__attribute__((target("avx2"))) void Avx2MixBlocks(std::uint64_t* lanes, const char* data, std::size_t blocks) {
  // Lanes 0 to 3 take the first 32 bytes of each block and lanes 4 to 7 the rest, as MixBlocks<8>
  // deals them out, so both give the same checksum. The array must hold eight lanes.
  __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes));
  __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + 4));
  for (; blocks > 0; --blocks, data += 64) {
    first = Avx2Mix(first, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data)));
    second = Avx2Mix(second, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32)));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), first);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes + 4), second);
}

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}
#endif

// Little-endian fields appended to a string.
class Encoder {
 public:
  explicit Encoder(std::string& out) : out_(out) {}
  template <typename T>
  void Number(T value) {
    // The width written is that of the argument's type, so the reader must name the same type:
    // kMessage takes one byte, a length cast to std::uint32_t four.
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out_.append(bytes, sizeof(T));
  }
  void Text(std::string_view text) {
    Number(static_cast<std::uint32_t>(text.size()));
    out_.append(text);
  }
  void Field(const cabinet::FieldText& field) {
    Number<std::uint8_t>(field.located ? 1 : 0);
    Text(field.text);
  }
  void Date(const cabinet::MessageDate& date) {
    Number(date.day);
    Number(date.month);
    Number(date.year);
  }

 private:
  std::string& out_;
};

// Fields read back from [at, end): a read beyond the end fails the decoder, which then reads
// only zeros and empty texts.
class Decoder {
 public:
  Decoder(const char* at, const char* end) : at_(at), end_(end) {}
  bool Ok() const { return ok_; }
  const char* At() const { return at_; }
  template <typename T>
  T Number() {
    T value{};
    if (!Has(sizeof(T))) return value;
    std::memcpy(&value, at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  // The view points into the decoder's bytes, which must outlive it.
  std::string_view Text() {
    const std::uint32_t length = Number<std::uint32_t>();
    if (!Has(length)) return {};
    const std::string_view text(at_, length);
    at_ += length;
    return text;
  }
  cabinet::FieldText Field() {
    const bool located = Number<std::uint8_t>() != 0;
    return {located, Text()};
  }
  cabinet::MessageDate Date() {
    cabinet::MessageDate date;
    date.day = Number<std::int8_t>();
    date.month = Number<std::int8_t>();
    date.year = Number<std::int8_t>();
    return date;
  }
  // The same, into their places, as the field walks below take them.
  void Text(std::string_view& text) { text = Text(); }
  void Field(cabinet::FieldText& field) { field = Field(); }
  void Date(cabinet::MessageDate& date) { date = Date(); }

 private:
  bool Has(std::size_t count) {
    // Once false, `ok_` stays false, so even a request for 0 bytes fails afterwards. The remaining
    // length is compared, as `at_ + count` could run past the end of the buffer.
    ok_ = ok_ && static_cast<std::size_t>(end_ - at_) >= count;
    return ok_;
  }
  const char* at_;
  const char* end_;
  bool ok_ = true;
};

// The fields of a message file and of one message of a thread, in the order the record holds
// them: one walk for the encoder (const fields) and the decoder (fields to fill), so that both
// follow one layout.
template <typename Io, typename Fields>
void WalkMessageFields(Io& io, Fields& fields) {
  // The order here is the file format. Adding, dropping or moving a field needs a new
  // kPackVersion, or an older pack would be decoded with its fields in the wrong places.
  io.Date(fields.sent);
  io.Date(fields.received);
  io.Text(fields.subject);
  io.Text(fields.secondHeader);
  io.Field(fields.authorName);
  io.Field(fields.authorAddress);
  io.Field(fields.recipientName);
  io.Field(fields.recipientAddress);
  io.Field(fields.text);
}

template <typename Io, typename Record>
void WalkThreadRecord(Io& io, Record& record) {
  io.Date(record.sent);
  io.Date(record.received);
  // These four go without the located flag that a whole message's names carry, since
  // TextsOfThreadMessage takes them as located for each thread record.
  io.Text(record.authorName);
  io.Text(record.authorAddress);
  io.Text(record.recipientName);
  io.Text(record.recipientAddress);
  io.Field(record.text);
}

// Decodes one file's record; false when it does not fill [at, end) exactly.
bool DecodeFile(const char* at, const char* end, LoadedFile& file) {
  Decoder in(at, end);
  file.recordType.reset();
  file.records.clear();
  file.fields = cabinet::MessageFields();
  if (in.Number<std::uint8_t>() == kMessage) {
    file.recordType = in.Number<std::int32_t>();
    if (*file.recordType != kPassedOverRecordType) {
      file.fields.recordType = *file.recordType;
      WalkMessageFields(in, file.fields);
      if (*file.recordType == cabinet::kThreadRecordType) {
        // The least thread record takes 2 * 3 date bytes, 4 * 4 length bytes and 1 + 4 for the
        // text field, 27 in all. With 100 bytes left a count above 3 is refused, before `resize`
        // could ask for memory on the word of a damaged count.
        const std::uint32_t count = in.Number<std::uint32_t>();
        // Each message takes at least its dates, four lengths and a text field.
        if (count > static_cast<std::size_t>(end - in.At()) / 27) return false;
        file.records.resize(count);
        for (cabinet::ThreadRecordFields& record : file.records) WalkThreadRecord(in, record);
      }
    }
  }
  return in.Ok() && in.At() == end;
}

std::uint64_t ChecksumOf(const char* data, std::size_t size) {
  PackChecksum checksum;
  checksum.Add(data, size);
  return checksum.Value();
}

// One file of a part's manifest.
struct ManifestEntry {
  std::string_view name;
  dosfs::FileStamp stamp;
  PackRecord record;
};

// The entries of the manifest `bytes`, whose records must lie within the pack's first
// `packSize` bytes; false when it does not decode exactly.
bool ReadManifest(std::string_view bytes, std::uint64_t packSize, std::vector<ManifestEntry>& entries) {
  Decoder in(bytes.data(), bytes.data() + bytes.size());
  // An entry takes at least 4 + 6 * 8 = 52 bytes, so a manifest of 600 bytes lets a count up to 11
  // through, and a damaged one cannot make `reserve` ask for huge memory.
  const std::uint32_t count = in.Number<std::uint32_t>();
  // Each entry takes at least its name's length and six numbers.
  if (count > bytes.size() / 52) return false;
  entries.clear();
  entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    ManifestEntry entry;
    entry.name = in.Text();
    entry.stamp.size = in.Number<std::uint64_t>();
    entry.stamp.writeTime = in.Number<std::int64_t>();
    entry.stamp.changeTime = in.Number<std::int64_t>();
    entry.record.offset = in.Number<std::uint64_t>();
    entry.record.size = in.Number<std::uint64_t>();
    entry.record.checksum = in.Number<std::uint64_t>();
    // The size is compared with what the offset leaves, as a sum could wrap. In a pack of 1000
    // bytes, offset 900 leaves 100, so a size of 2^64 - 1 is refused; 900 plus that size would
    // wrap to 899 and pass.
    if (!in.Ok() || entry.record.offset > packSize || entry.record.size > packSize - entry.record.offset) return false;
    entries.push_back(entry);
  }
  return in.Ok() && in.At() == bytes.data() + bytes.size();
}

// The manifest of `part`, read into `bytes` (which its entries view), not touched in the
// mapping, so that its pages stay out of the process's memory too; false when it cannot be read,
// fails its checksum or does not decode.
bool ReadPartManifest(const dosfs::MappedFile& pack, const PackPart& part, std::vector<char>& bytes,
                      std::vector<ManifestEntry>& entries) {
  bytes.resize(static_cast<std::size_t>(part.size));
  return pack.Read(static_cast<std::size_t>(part.offset), bytes.size(), bytes.data()) &&
         ChecksumOf(bytes.data(), bytes.size()) == part.checksum &&
         ReadManifest(std::string_view(bytes.data(), bytes.size()), pack.Size(), entries);
}

// The header up to its checksum.
std::string HeaderBytes(std::uint64_t tableOffset, std::uint64_t tableSize, std::uint64_t tableChecksum,
                        const dosfs::FileStamp& index, std::int64_t written, const std::string& indexPath) {
  // The length depends only on `indexPath`: 8 + 4 + 4 + 7 * 8 + 4 = 76 bytes, then the path.
  // MakeTemporary and Finish pass the same path, so the final header fits the place kept at the
  // start.
  std::string header(kMagic, sizeof kMagic);
  Encoder out(header);
  out.Number(kPackVersion);
  out.Number(kByteOrderMark);
  out.Number(tableOffset);
  out.Number(tableSize);
  out.Number(tableChecksum);
  out.Number(index.size);
  out.Number(index.writeTime);
  out.Number(index.changeTime);
  out.Number(written);
  out.Text(indexPath);
  return header;
}

// The header of a pack in `bytes` and its table; false when it is not one of this version.
struct Header {
  std::uint64_t tableOffset = 0, tableSize = 0, tableChecksum = 0;
  dosfs::FileStamp index;
  std::int64_t written = 0;
  std::string indexPath;
  std::map<std::string, PackPart> parts;
};

bool ReadHeader(const char* data, std::size_t size, Header& header) {
  if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) return false;
  Decoder in(data + sizeof kMagic, data + size);
  if (in.Number<std::uint32_t>() != kPackVersion || in.Number<std::uint32_t>() != kByteOrderMark) return false;
  header.tableOffset = in.Number<std::uint64_t>();
  header.tableSize = in.Number<std::uint64_t>();
  header.tableChecksum = in.Number<std::uint64_t>();
  header.index.size = in.Number<std::uint64_t>();
  header.index.writeTime = in.Number<std::int64_t>();
  header.index.changeTime = in.Number<std::int64_t>();
  header.written = in.Number<std::int64_t>();
  header.indexPath = std::string(in.Text());
  const std::size_t headerSize = static_cast<std::size_t>(in.At() - data);
  // `Ok` is asked twice: before the checksum for the fields, and after it because a cut-off
  // checksum reads as 0.
  if (!in.Ok() || in.Number<std::uint64_t>() != ChecksumOf(data, headerSize) || !in.Ok()) return false;
  const std::size_t partsBegin = static_cast<std::size_t>(in.At() - data);
  if (header.tableOffset < partsBegin || header.tableOffset > size || header.tableSize > size - header.tableOffset)
    return false;
  const char* table = data + header.tableOffset;
  // Only the header and the table are checked on opening. A manifest waits for ReadPartManifest,
  // so damage in one folder's part leaves the others usable.
  if (ChecksumOf(table, header.tableSize) != header.tableChecksum) return false;
  Decoder entries(table, table + header.tableSize);
  const std::uint32_t count = entries.Number<std::uint32_t>();
  for (std::uint32_t i = 0; i < count && entries.Ok(); ++i) {
    const std::string directory(entries.Text());
    PackPart part;
    part.offset = entries.Number<std::uint64_t>();
    part.size = entries.Number<std::uint64_t>();
    part.checksum = entries.Number<std::uint64_t>();
    if (part.offset < partsBegin || part.offset > header.tableOffset || part.size > header.tableOffset - part.offset)
      return false;
    header.parts[directory] = part;
  }
  return entries.Ok() && entries.At() == table + header.tableSize;
}

}  // namespace

template <int kLanes>
LaneChecksum<kLanes>::LaneChecksum() {
  std::memcpy(lanes_, kFirstLanes, sizeof lanes_);
}

template <int kLanes>
void LaneChecksum<kLanes>::Blocks(const char* data, std::size_t blocks) {
#if defined(QUARRIX_AVX2_CHECKSUM)
  // Avx2MixBlocks works on eight lanes, so a four-lane checksum goes the portable way. Both ways
  // give equal lanes, so a pack can move between processors with and without AVX2.
  if (kLanes == 8 && !portable_ && HaveAvx2()) return Avx2MixBlocks(lanes_, data, blocks);
#endif
  MixBlocks<kLanes>(lanes_, data, blocks);
}

template <int kLanes>
void LaneChecksum<kLanes>::Add(const char* data, std::size_t size) {
  total_ += size;
  queue_.Add(data, size, [this](const char* blocks, std::size_t count) { Blocks(blocks, count); });
}

template <int kLanes>
std::uint64_t LaneChecksum<kLanes>::Value() const {
  // A copy takes the closing block, so the running lanes stay as they are and Add may follow.
  LaneChecksum last = *this;
  char block[kBlock];
  queue_.Rest(block);
  last.Blocks(block, 1);
  // The length starts the last chain: two inputs that leave the same lanes but differ in length
  // give different values, as Mix is a bijection of its first argument.
  std::uint64_t value = total_;
  for (std::uint64_t lane : last.lanes_) value = Mix(value, lane);
  return value;
}

template class LaneChecksum<4>;
template class LaneChecksum<8>;

std::uint64_t PortableChecksumOf(const char* data, std::size_t size) {
  PackChecksum checksum;
  checksum.portable_ = true;
  checksum.Add(data, size);
  return checksum.Value();
}

// Appends one record in the layout DecodeFile reads. The offset returned counts from the start of
// `out`, not of the pack: Place or FlushPending adds the place where those bytes land.
PackRecord AppendPackedFile(const LoadedFile& file, std::string& out) {
  const std::size_t begin = out.size();
  Encoder to(out);
  if (!file.recordType) {
    to.Number(kNotMessage);
  } else {
    to.Number(kMessage);
    to.Number(static_cast<std::int32_t>(*file.recordType));
    // A passed-over file is stored as its type alone, 1 + 4 = 5 bytes, since LoadFile does not
    // fill `fields` for it.
    if (*file.recordType != kPassedOverRecordType) WalkMessageFields(to, file.fields);
    if (*file.recordType == cabinet::kThreadRecordType) {
      to.Number(static_cast<std::uint32_t>(file.records.size()));
      for (const cabinet::ThreadRecordFields& record : file.records) WalkThreadRecord(to, record);
    }
  }
  return {begin, out.size() - begin, ChecksumOf(out.data() + begin, out.size() - begin)};
}

// The bytes stay encoded, in the form AddFile takes, so a record can go into a new pack without
// being decoded. A failed read or a checksum mismatch gives false.
bool PackedFolder::Record(std::size_t index, std::string& record) const {
  const std::size_t entry = Entry(index);
  record.resize(Size(entry));
  return mapping_->Read(static_cast<std::size_t>(Begin(entry)), record.size(), record.data()) &&
         ChecksumOf(record.data(), record.size()) == records_[entry].checksum;
}

bool PackWindow::Fetch(const PackedFolder& folder, std::size_t first, std::size_t end) {
  mapping_ = folder.mapping_;
  partBegin_ = folder.begin_;
  first_ = end_ = first;
  starts_.clear();
  std::size_t total = 0;
  // The record asked for is taken even when it alone exceeds kWindowBytes; later ones only while
  // they fit.
  for (std::size_t i = first; i < end && (i == first || total + folder.Size(folder.Entry(i)) <= kWindowBytes); ++i) {
    starts_.push_back(total);
    total += folder.Size(folder.Entry(i));
  }
  if (capacity_ < total) {
    bytes_.reset(new (std::nothrow) char[total]);
    capacity_ = bytes_ ? total : 0;
    if (!bytes_) return false;
  }
  // One read for each run of records that lie one after the other in the pack.
  for (std::size_t i = 0; i < starts_.size();) {
    const std::size_t entry = folder.Entry(first + i);
    std::size_t run = 1;
    // With records of 10, 20 and 5 bytes at 100, 110 and 200, the first two make one read of 30
    // bytes, since 110 = 100 + 10; the third, not at 130, gets its own.
    while (i + run < starts_.size() &&
           folder.Begin(folder.Entry(first + i + run)) == folder.Begin(entry) + (starts_[i + run] - starts_[i]))
      ++run;
    const std::size_t size = (i + run < starts_.size() ? starts_[i + run] : total) - starts_[i];
    if (!mapping_->Read(static_cast<std::size_t>(folder.Begin(entry)), size, bytes_.get() + starts_[i])) return false;
    i += run;
  }
  end_ = first + starts_.size();
  return true;
}

// A miss reads ahead from `index` towards `end`, so calls with rising indexes find the next
// records already in memory. The views put into `file` point into the window and last only until a
// later call fetches again.
bool PackWindow::Load(const PackedFolder& folder, std::size_t index, std::size_t end, LoadedFile& file) {
  const bool held = mapping_ == folder.mapping_ && partBegin_ == folder.begin_ && index >= first_ && index < end_;
  const std::size_t entry = folder.Entry(index);
  const std::size_t size = folder.Size(entry);
  if (held || Fetch(folder, index, end)) {
    const char* bytes = bytes_.get() + starts_[index - first_];
    if (ChecksumOf(bytes, size) == folder.records_[entry].checksum && DecodeFile(bytes, bytes + size, file))
      return true;
  } else {
    first_ = end_ = 0;
  }
  // The flag tells the folder's user that the pack failed it. A checksum mismatch keeps the
  // window, so its other records can still be decoded.
  folder.damaged_ = true;
  return false;
}

Pack::Pack(std::string packPath, std::string indexPath, bool writable)
    : packPath_(std::move(packPath)), indexPath_(std::move(indexPath)), writable_(writable) {
  indexKnown_ = dosfs::StampOf(indexPath_, indexStamp_);
  if (indexKnown_ && !OpenOld()) {
    old_.Close();
    oldParts_.clear();
  }
}

Pack::~Pack() {
  if (temp_) {
    temp_.Close();
    dosfs::RemoveFile(tempPath_);
  }
}

bool Pack::OpenOld() {
  Header header;
  if (!old_.Open(packPath_) || !ReadHeader(old_.Data(), old_.Size(), header)) return false;
  // Another cabinet's pack under the same name, or this index changed since: nothing is used.
  if (header.indexPath != indexPath_ || !(header.index == indexStamp_)) return false;
  oldParts_ = std::move(header.parts);
  return true;
}

// Fills `folder` from the part's manifest and tests it against the listing. A null `files` skips
// the listing's tests, and `stamps` false accepts changed stamps while the names must still agree.
// After false, `folder` may be partly filled.
bool Pack::FreshPart(const PackPart& part, const std::vector<dosfs::ListedFile>* files, bool stamps,
                     PackedFolder& folder) const {
  std::vector<char> bytes;
  std::vector<ManifestEntry> entries;
  if (!ReadPartManifest(old_, part, bytes, entries) || (files && files->size() != entries.size())) return false;
  const std::size_t count = entries.size();
  folder.mapping_ = &old_;
  folder.begin_ = static_cast<std::size_t>(part.offset);
  folder.records_.clear();
  folder.stamps_.clear();
  folder.order_.clear();
  folder.damaged_ = false;
  folder.records_.reserve(count);
  folder.stamps_.reserve(count);
  for (const ManifestEntry& entry : entries) {
    folder.records_.push_back(entry.record);
    folder.stamps_.push_back(entry.stamp);
  }
  if (!files) return true;
  // Each listed file has its entry, found by name where the orders differ.
  bool sameOrder = true;
  for (std::size_t i = 0; i < count && sameOrder; ++i) sameOrder = (*files)[i].name == entries[i].name;
  if (!sameOrder) {
    std::unordered_map<std::string_view, std::uint32_t> byName;
    for (std::size_t i = 0; i < count; ++i) byName.emplace(entries[i].name, static_cast<std::uint32_t>(i));
    if (byName.size() != count) return false;
    for (const dosfs::ListedFile& file : *files) {
      const auto found = byName.find(file.name);
      if (found == byName.end()) return false;
      // `order_[i]` is the entry of listed file i: a listing b, a over entries a, b gives 1, 0. It
      // stays empty when the orders agree.
      folder.order_.push_back(found->second);
    }
  }
  for (std::size_t i = 0; i < count && stamps; ++i) {
    if (!((*files)[i].stamp == folder.stamps_[folder.Entry(i)])) return false;
  }
  return true;
}

bool Pack::Fresh(const std::string& directory, const std::vector<dosfs::ListedFile>& files, PackedFolder& folder) {
  const auto found = oldParts_.find(directory);
  if (found != oldParts_.end() && FreshPart(found->second, &files, true, folder)) return true;
  // Finish copies the old parts whose directories are not in this set, so a stale one must enter
  // it.
  superseded_.insert(directory);
  return false;
}

// Unlike Fresh, this accepts a folder whose stamps differ, so a record in it may be older than its
// file.
bool Pack::Candidate(const std::string& directory, const std::vector<dosfs::ListedFile>& files, PackedFolder& folder) {
  const auto found = oldParts_.find(directory);
  if (found != oldParts_.end() && FreshPart(found->second, &files, false, folder)) return true;
  superseded_.insert(directory);
  return false;
}

void Pack::Fail(const std::string& why) {
  std::lock_guard<std::mutex> lock(writing_);
  FailHeld(why);
}

// For callers that already hold `writing_`, as MakeTemporary does under StartWriting: one thread
// cannot lock a std::mutex twice. Only the first reason is kept, as later failures tend to follow
// from it.
void Pack::FailHeld(const std::string& why) {
  if (failure_.empty()) failure_ = why;
  failed_ = true;
}

bool Pack::StartWriting() {
  if (!writable_ || !indexKnown_) return false;
  // The acquire pairs with the release below: a thread that sees `started_` true also sees the
  // temporary file set up, without taking the lock. The second test, under the lock, keeps two
  // threads from making it twice.
  if (started_.load(std::memory_order_acquire)) return !failed_.load(std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(writing_);
  if (!started_.load(std::memory_order_relaxed)) {
    MakeTemporary();
    started_.store(true, std::memory_order_release);
  }
  return !failed_.load(std::memory_order_relaxed);
}

void Pack::MakeTemporary() {
  const std::size_t slash = packPath_.find_last_of("/\\");
  if (slash != std::string::npos && !dosfs::MakeDirectories(packPath_.substr(0, slash))) {
    FailHeld("cannot make the directory '" + packPath_.substr(0, slash) + "'");
    return;
  }
  // A name of this run's own, so that two runs never write into one file.
  tempPath_ = packPath_ + "." +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() ^
                             reinterpret_cast<std::uintptr_t>(this)) +
              ".tmp";
  if (!temp_.Create(tempPath_)) {
    FailHeld("cannot create '" + tempPath_ + "'");
    return;
  }
  // The header's place; it is written again with the table's place at the end.
  std::string header = HeaderBytes(0, 0, 0, indexStamp_, 0, indexPath_);
  // Room for the header's checksum; records begin right after it. With a 20-byte index path the
  // header is 96 bytes and the first record goes to offset 104.
  Encoder(header).Number(std::uint64_t{0});
  if (!temp_.WriteAt(0, header)) FailHeld("cannot write '" + tempPath_ + "' (is the disk full?)");
  written_ = header.size();
}

bool Pack::Append(std::string_view bytes, std::uint64_t& offset) {
  if (failed_.load(std::memory_order_relaxed)) return false;
  // The addition reserves a range for this call alone, so several threads can write at once: with
  // `written_` at 104, calls of 50 and then 30 bytes get 104 and 154.
  offset = written_.fetch_add(bytes.size());
  if (temp_.WriteAt(offset, bytes)) return true;
  Fail("cannot write '" + tempPath_ + "' (is the disk full?)");
  return false;
}

// Turns offsets within `bytes` into offsets in the pack; after false they are unchanged. Records
// placed this way join a folder through AddPlaced.
bool Pack::Place(std::string_view bytes, std::vector<PackRecord>& records) {
  std::uint64_t at = 0;
  if (!StartWriting() || !Append(bytes, at)) return false;
  for (PackRecord& record : records) record.offset += at;
  return true;
}

void Pack::BeginFolder(const std::string& directory) {
  superseded_.insert(directory);
  partDirectory_.clear();
  partRecords_.clear();
  pending_.clear();
  pendingRecords_.clear();
  // An empty `partDirectory_` means that no folder is being written: the add calls and EndFolder
  // then return at once.
  if (StartWriting()) partDirectory_ = directory;
}

void Pack::Added(std::size_t begin, std::uint64_t checksum) {
  pendingRecords_.push_back({begin, pending_.size() - begin, checksum});
  if (pending_.size() >= kPendingBytes) FlushPending();
}

void Pack::AddFile(std::string_view record) {
  if (partDirectory_.empty()) return;
  const std::size_t begin = pending_.size();
  pending_.append(record);
  Added(begin, ChecksumOf(record.data(), record.size()));
}

void Pack::AddFile(const LoadedFile& file) {
  if (partDirectory_.empty()) return;
  const PackRecord record = AppendPackedFile(file, pending_);
  Added(static_cast<std::size_t>(record.offset), record.checksum);
}

void Pack::AddPlaced(const PackRecord& record) {
  if (partDirectory_.empty()) return;
  // Records pending from earlier files go first, since `partRecords_[i]` has to belong to the i-th
  // file of the listing.
  FlushPending();
  partRecords_.push_back(record);
}

void Pack::FlushPending() {
  std::uint64_t at = 0;
  if (!pending_.empty() && Append(pending_, at)) {
    for (PackRecord record : pendingRecords_) {
      record.offset += at;
      partRecords_.push_back(record);
    }
  }
  pending_.clear();
  pendingRecords_.clear();
}

void Pack::EndFolder(bool whole, const std::vector<dosfs::ListedFile>& files, std::int64_t listedAt) {
  if (partDirectory_.empty()) return;
  // One file that may still change keeps the whole folder out: Fresh goes by names and stamps, and
  // could later accept a record older than its file's content.
  for (const dosfs::ListedFile& file : files) whole = whole && !MayStillChange(file.stamp, listedAt);
  // A folder not written leaves its records not yet written unwritten.
  if (whole) FlushPending();
  // A manifest pairs files and records by position, so unequal counts would give files the wrong
  // records. Records already flushed for a folder left out stay in the pack as bytes that no
  // manifest names.
  if (whole && !failed_ && partRecords_.size() == files.size()) WriteManifest(files);
  partDirectory_.clear();
  partRecords_.clear();
  pending_.clear();
  pendingRecords_.clear();
}

void Pack::WriteManifest(const std::vector<dosfs::ListedFile>& files) {
  scratch_.clear();
  Encoder out(scratch_);
  out.Number(static_cast<std::uint32_t>(files.size()));
  for (std::size_t i = 0; i < files.size(); ++i) {
    out.Text(files[i].name);
    out.Number(files[i].stamp.size);
    out.Number(files[i].stamp.writeTime);
    out.Number(files[i].stamp.changeTime);
    out.Number(partRecords_[i].offset);
    out.Number(partRecords_[i].size);
    out.Number(partRecords_[i].checksum);
  }
  std::uint64_t at = 0;
  if (Append(scratch_, at))
    newParts_[partDirectory_] = {at, scratch_.size(), ChecksumOf(scratch_.data(), scratch_.size())};
}

// Removing a folder needs a new pack even when no folder was written again; `dropped_` makes
// Finish go on for that.
void Pack::DropFolder(const std::string& directory) {
  superseded_.insert(directory);
  dropped_ = true;
}

// Completes the temporary file and puts it in place of the old pack. Once that is done `old_` is
// closed, so a PackedFolder from Fresh or Candidate must not be read any more.
bool Pack::Finish(std::string& error) {
  if (dropped_) StartWriting();
  // With nothing new the old pack stays, and that counts as success; the destructor removes a
  // temporary file already made.
  if ((newParts_.empty() && !dropped_) || !temp_ || failed_) {
    error = failure_;
    return failure_.empty();
  }
  // The parts of the old pack that this run neither found stale nor wrote again stay: their
  // records are copied, each with the checksum it had, and a new manifest names their places.
  std::vector<ManifestEntry> entries;
  std::vector<dosfs::ListedFile> files;
  for (const auto& [directory, part] : oldParts_) {
    if (superseded_.count(directory) != 0) continue;
    std::vector<char> bytes;
    if (!ReadPartManifest(old_, part, bytes, entries)) continue;
    BeginFolder(directory);
    files.clear();
    bool copied = true;  // a part the pack no longer holds whole (cut short under the run) is left out
    for (const ManifestEntry& entry : entries) {
      const std::size_t begin = pending_.size();
      pending_.resize(begin + static_cast<std::size_t>(entry.record.size));
      // The record's checksum is not worked out again: bytes damaged in the old pack keep the
      // checksum they had, so Load still refuses them later.
      copied = copied && old_.Read(static_cast<std::size_t>(entry.record.offset),
                                   static_cast<std::size_t>(entry.record.size), &pending_[begin]);
      Added(begin, entry.record.checksum);
      files.push_back({std::string(entry.name), entry.stamp});
    }
    FlushPending();
    if (copied && !failed_ && partRecords_.size() == files.size()) WriteManifest(files);
    partDirectory_.clear();
  }
  scratch_.clear();
  Encoder table(scratch_);
  table.Number(static_cast<std::uint32_t>(newParts_.size()));
  for (const auto& [directory, part] : newParts_) {
    table.Text(directory);
    table.Number(part.offset);
    table.Number(part.size);
    table.Number(part.checksum);
  }
  std::uint64_t tableOffset = 0;
  Append(scratch_, tableOffset);
  std::string header = HeaderBytes(tableOffset, scratch_.size(), ChecksumOf(scratch_.data(), scratch_.size()),
                                   indexStamp_, static_cast<std::int64_t>(std::time(nullptr)), indexPath_);
  Encoder(header).Number(ChecksumOf(header.data(), header.size()));
  if (!failed_ && !temp_.WriteAt(0, header)) Fail("cannot write '" + tempPath_ + "' (is the disk full?)");
  // Closing can report a write error that the writes did not, so it must succeed before the
  // rename.
  if (!temp_.Close()) Fail("cannot write '" + tempPath_ + "' (is the disk full?)");
  // Windows renames nothing over a mapped file.
  old_.Close();
  oldParts_.clear();
  // The old pack stays until this rename, so a run that fails earlier leaves it as it was.
  if (!failed_ && !dosfs::RenameOver(tempPath_, packPath_)) Fail("cannot put '" + packPath_ + "' in place");
  if (failed_) dosfs::RemoveFile(tempPath_);
  error = failure_;
  return failure_.empty();
}

bool Pack::Summarize(const std::string& packPath, PackSummary& summary) {
  dosfs::MappedFile mapping;
  Header header;
  if (!mapping.Open(packPath) || !ReadHeader(mapping.Data(), mapping.Size(), header)) return false;
  summary.indexPath = header.indexPath;
  summary.size = mapping.Size();
  summary.written = header.written;
  dosfs::FileStamp now;
  summary.indexChanged = !dosfs::StampOf(header.indexPath, now) || !(now == header.index);
  Pack pack(packPath, header.indexPath, false);
  for (const auto& [directory, part] : header.parts) {
    std::vector<dosfs::ListedFile> files;
    PackedFolder folder;
    // A changed index makes each folder stale without a listing, just as OpenOld uses nothing of
    // such a pack. The counts are added to what `summary` already holds.
    const bool fresh = !summary.indexChanged && !dosfs::ListFiles(directory, files).Failed() &&
                       pack.FreshPart(part, &files, true, folder);
    ++(fresh ? summary.freshFolders : summary.staleFolders);
  }
  return true;
}

}  // namespace search
