// Message files: recognition, the four read primitives and where every field lies.
//
// A message file is read whole into memory (MessageFileBuffer, one buffer reused from file to
// file; a search reads a folder's files through dosfs::FileSequence) and then read through a
// MessageStream over those bytes. Every layout of a message file
// lives in this header's Locate* functions; the matcher, the search run and the message reader
// all locate fields through them.
//
// Typical use:
//   cabinet::MessageFileBuffer buffer;                 // keep it for the next file
//   buffer.Load(dosfs::NativePath(path));              // Failed(): the file cannot be read
//   cabinet::MessageStream stream = buffer.Stream();
//   if (std::optional<int> type = cabinet::RecognizeMessageFile(stream)) {
//     cabinet::MessageFields fields = cabinet::LocateMessageFields(stream);
//     if (*type == cabinet::kThreadRecordType) {
//       std::size_t at = cabinet::FirstThreadRecord(stream);
//       while (at < stream.Size()) {                   // message n is the n-th step, from 1
//         cabinet::ThreadRecordFields message = cabinet::LocateThreadRecord(stream, at);
//         ...
//         at = message.next;                           // always beyond `at`
//       }
//     }
//   }
//
// Damaged files. Files come from disk and may be cut short or hold nonsense lengths. Nothing
// here reads outside the bytes of the file, and every step of a thread walk moves forward:
// - A position beyond the end of the file is the end of the file.
// - A number that is not wholly present before the end reads as 0; the stream is then at the end.
// - A counted string whose length byte has the high bit set (negative when read signed) reads
//   as the empty string; only the length byte is consumed.
// - A 16-bit block length with the high bit set cannot be stepped over backwards: the block is
//   taken to reach the end of the file.
// - A thread message record whose W is too small to hold its fixed fields and its text length
//   (below kThreadRecordMinimumW), or whose text length T is negative, reaches the end of the
//   file: its dates and strings are read as far as they lie in the file, its text is not
//   located, and the walk ends after it. A T beyond the end gives the bytes present.
// Strings and texts are views into the buffer: valid while the buffer holds this file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dosfs/dosfs.h"
#include "text/block_queue.h"

namespace cabinet {

inline constexpr char kMessageSignature[] = "VIS000";
// The bytes of a message file that its layout needs, from its head (dosfs::ReadRule): for a
// record of type 6 up to the end of its text (block 1, block 2, the 32-bit text length and the
// text); for type 4, a type byte of 255 and the types this system does not know, up to its three
// header strings (the subject and the dates are all that is located in them); for the types
// whose text or records run to the end of the file, and whenever the head does not hold the
// lengths, all of it (UINT64_MAX).
std::uint64_t MessageFileExtent(std::string_view head);

// How a message file is read: a file whose head does not begin with the signature no further
// than its head, no further than MessageFileExtent says, and no file beyond the largest message
// file the format can hold. That is a record of type 6: block 1 and block 2 (16-bit signed
// lengths, at most 32,767 bytes each), the 32-bit signed text length and its text, 9 + 32,767 +
// 2 + 32,767 + 4 + 2,147,483,647 bytes. A thread file's records (at most 32,767 to be numbered,
// of at most 65,536 bytes each) stay below it; the texts that run to the end of the file are
// taken up to it.
inline constexpr dosfs::ReadRule kMessageFileRule{kMessageSignature, 9 + 32767 + 2 + 32767 + 4 + 2147483647ull,
                                                  MessageFileExtent};
inline constexpr int kThreadRecordType = 3;
// W counts the record's bytes after itself; 29 bytes of fixed fields and the 2-byte text
// length need at least this much.
inline constexpr int kThreadRecordMinimumW = 31;

// The input stream over the bytes of one message file: absolute and relative positioning, the
// current position and the size. Positions never leave [0, Size()].
class MessageStream {
 public:
  MessageStream() = default;
  MessageStream(const char* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t Position() const { return position_; }
  std::size_t Size() const { return size_; }
  const char* Data() const { return data_; }

  // Absolute positioning; beyond the end is the end.
  void Seek(std::size_t position) { position_ = position < size_ ? position : size_; }
  // Relative positioning, held within the file.
  void Move(std::int64_t count);
  // The next `count` bytes, fewer when the file ends first; the stream moves past them.
  std::string_view Take(std::size_t count);

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
};

// A key of a file's bytes: 128 bits that stay the same for the same bytes and differ, but for a
// chance of about 2^-64, for any others. Not a cryptographic hash: it tells files apart, it does
// not stand against one made to collide. The zero key is no file's.
struct ContentKey {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  bool operator==(const ContentKey& other) const { return high == other.high && low == other.low; }
};

// The code that takes a hasher's stripes: the fastest the processor has, or one alone for the
// tests (content_key_testing.h).
enum class HasherPath { Fastest, Portable, Sse2, Avx2 };

// A ContentKey of bytes handed in pieces, in one pass: the key of the pieces' bytes joined, so a
// caller that keys several fields puts what tells them apart (their lengths) in between. Eight
// lanes take 64 bytes at a time, each multiplying its word's halves (after mixing in a secret
// word of its place) and adding the word itself to its neighbour, so that nothing is lost; every
// 1 KiB the lanes are scrambled, so that blocks do not commute. SSE2 takes two lanes at a time,
// AVX2 four where the processor has it; the key is the same. It is the start of every Message-ID
// the export writes: no change may change it.
class ContentHasher {
 public:
  ContentHasher();
  void Add(std::string_view bytes);
  // The 8 bytes of `number`, least significant first.
  void AddNumber(std::uint64_t number);
  ContentKey Key() const;

 private:
  static constexpr std::size_t kStripe = 64;

  friend ContentKey KeyOfContentBy(HasherPath path, std::string_view bytes);
  // `count` whole stripes from `stripes` on.
  void AddStripes(const char* stripes, std::size_t count);

  HasherPath path_ = HasherPath::Fastest;
  std::uint64_t lanes_[8];
  std::size_t stripes_ = 0;  // in the block in hand
  std::uint64_t length_ = 0;
  text::BlockQueue<kStripe> queue_;  // the bytes of a stripe not yet whole
};

ContentKey KeyOfContent(std::string_view bytes);

// One buffer for message files read one at a time: each Load replaces its contents and the
// storage is kept, so memory stays at the size of the largest file read.
class MessageFileBuffer {
 public:
  // Reads the file at `nativePath` by kMessageFileRule (see dosfs::ReadWholeFile): the failure,
  // if any. A file cut at the limit (TooLarge) holds the bytes up to it.
  dosfs::ReadFailure Load(const std::string& nativePath);
  MessageStream Stream() const { return MessageStream(bytes_.Data(), bytes_.Size()); }

 private:
  dosfs::FileBytes bytes_;
};

// Length byte n (signed), then at most n characters; a line feed among them ends the string
// early and stays unread.
std::string_view ReadCountedString(MessageStream& stream);
std::int8_t ReadByte(MessageStream& stream);
std::int16_t ReadWord(MessageStream& stream);  // little-endian
std::int32_t ReadLong(MessageStream& stream);  // little-endian
// Reads a 16-bit length with ReadWord and moves forward by it (to the end when negative).
void StepOverBlock(MessageStream& stream);

// The `RecordType` (the signed byte at offset 9) when the file begins "VIS000", case included;
// std::nullopt when it does not or is shorter.
std::optional<int> RecognizeMessageFile(MessageStream& stream);

// Day of the month, month, year minus 1970, each a signed byte. Day 0: no date.
struct MessageDate {
  std::int8_t day = 0;
  std::int8_t month = 0;
  std::int8_t year = 0;
  bool Present() const { return day != 0; }
};

// A field of one message: `located` is false when the record type does not carry it, or for a
// message text whose length is zero or less.
struct FieldText {
  bool located = false;
  std::string_view text;
};

// The fields of a whole message file, by its record type.
struct MessageFields {
  int recordType = 0;
  MessageDate sent;               // offset 13
  MessageDate received;           // offset 19
  std::string_view subject;       // S1 at 26; in a thread file, of every message in it
  std::string_view secondHeader;  // S2: the author's name, or a string of the whole thread
  FieldText authorName;           // S2 in types 1, 2, 5, 6
  FieldText authorAddress;        // S3 in types 1, 2, 5, 6
  FieldText recipientName;        // block 2 in types 1, 2
  FieldText recipientAddress;
  FieldText text;  // types 1, 2: after block 3; 5: after block 1; 6: after block 2, 32-bit length
};
// The stream's position afterwards is not specified. A thread file's per-message fields are
// in its records (LocateThreadRecord); here they are not located.
MessageFields LocateMessageFields(MessageStream& stream);

// Where the first message record of a thread file lies (after blocks 1 and 2). It is the end
// of the file when the thread holds no messages.
std::size_t FirstThreadRecord(MessageStream& stream);

// One message record of a thread file.
struct ThreadRecordFields {
  std::size_t start = 0;        // M
  std::size_t next = 0;         // M + W + 2 + T, or the end of the file; always beyond `start`
  MessageDate sent;             // M + 22
  MessageDate received;         // M + 28
  std::string_view authorName;  // the four counted strings at M + 31
  std::string_view authorAddress;
  std::string_view recipientName;
  std::string_view recipientAddress;
  FieldText text;  // T bytes at M + W + 2
};
// Locates the record at `start` (a position before the end of the file) and leaves the stream
// at `next`.
ThreadRecordFields LocateThreadRecord(MessageStream& stream, std::size_t start);

}  // namespace cabinet
