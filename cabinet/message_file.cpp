/*
 * Finds the fields of a message file in bytes already in memory, and computes a key from content.
 * The reading half moves one cursor, MessageStream, whose moves and takes stop at the ends of the
 * data; numbers cut short read as 0, so a truncated file gives shorter or empty fields instead of
 * an error. RecognizeMessageFile has to come first, since LocateMessageFields goes to fixed
 * offsets without testing the signature. Thread files are walked from FirstThreadRecord through
 * the `next` of each record. The hashing half cuts its input into 64-byte stripes, mixes them into
 * eight lanes by one of several routines that must agree bit for bit, and merges the lanes with
 * the total length.
 */
#include "cabinet/message_file.h"

#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "cabinet/content_key_testing.h"
#include "platform/dosfs/dosfs.h"

namespace cabinet {
namespace {

constexpr std::size_t kSignatureOffset = 0;
constexpr std::size_t kSignatureLength = 6;
// The length word fills bytes 7 and 8 and does not count itself, so the contents of block 1 begin
// at 9, with the record type as their first byte.
constexpr std::size_t kBlock1LengthOffset = 7;
constexpr std::size_t kRecordTypeOffset = 9;
constexpr std::size_t kSentDateOffset = 13;
constexpr std::size_t kReceivedDateOffset = 19;
constexpr std::size_t kSubjectOffset = 26;
// Block 2 of types 1 and 2: 12 bytes after its length, three strings and one byte before the
// recipient's name.
constexpr std::int64_t kRecipientSkip = 2 + 12;
// Unlike the offsets above, these three count from the start of a thread record, not of the file.
constexpr std::size_t kThreadSentOffset = 22;
constexpr std::size_t kThreadReceivedOffset = 28;
constexpr std::size_t kThreadStringsOffset = 31;

// Little-endian value of `width` bytes; 0 when fewer are left.
std::uint32_t ReadLittleEndian(MessageStream& stream, std::size_t width) {
  // The bytes that are left are consumed even when they are too few: a word read with one byte
  // left gives 0 and leaves the stream at its end.
  std::string_view bytes = stream.Take(width);
  if (bytes.size() < width) return 0;
  std::uint32_t value = 0;
  // Goes from the last byte to the first, so 34 12 gives 0x1234. Without the cast to unsigned
  // char, a byte from 0x80 up could be sign-extended and set all the higher bits.
  for (std::size_t i = width; i > 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i - 1]);
  return value;
}

// One byte each for day, month and year, in that order. Nothing checks their ranges, and bytes
// beyond the end of the data read as 0.
MessageDate ReadDate(MessageStream& stream, std::size_t position) {
  stream.Seek(position);
  MessageDate date;
  date.day = ReadByte(stream);
  date.month = ReadByte(stream);
  date.year = ReadByte(stream);
  return date;
}

// Marks the text as located even when it is empty, unlike TextOf.
FieldText Located(std::string_view text) { return FieldText{true, text}; }

// A text that is located only when its length is above zero.
FieldText TextOf(std::string_view text, std::int64_t length) {
  // `length` is the length the file declares, not the bytes found: a declared 50 with nothing left
  // in the file is still located, with an empty text.
  if (length <= 0) return FieldText{};
  return Located(text);
}

FieldText TextToEnd(MessageStream& stream) {
  std::size_t length = stream.Size() - stream.Position();
  return TextOf(stream.Take(length), static_cast<std::int64_t>(length));
}

}  // namespace

// Moves either way and stops at the first byte or at the end. It relies on position_ never being
// above size_, as `left` would otherwise wrap to a huge count.
void MessageStream::Move(std::int64_t count) {
  if (count < 0) {
    // Negates without overflow: -5 becomes -(-4) + 1 = 5, and the lowest 64-bit value, which has
    // no positive counterpart, also works.
    std::size_t back = static_cast<std::size_t>(-(count + 1)) + 1;
    position_ = back > position_ ? 0 : position_ - back;
  } else {
    std::size_t left = size_ - position_;
    position_ += static_cast<std::size_t>(count) < left ? static_cast<std::size_t>(count) : left;
  }
}

// Returns a view into the data, not a copy, so it is valid only while the underlying bytes are.
// Near the end it is shorter than asked, and callers that need the full width must check its size.
std::string_view MessageStream::Take(std::size_t count) {
  std::size_t left = size_ - position_;
  if (count > left) count = left;
  std::string_view bytes(data_ + position_, count);
  position_ += count;
  return bytes;
}

dosfs::ReadFailure MessageFileBuffer::Load(const std::string& nativePath) {
  return dosfs::ReadWholeFile(nativePath, bytes_, kMessageFileRule);
}

// The length byte is signed, so 0 and the bytes from 128 up give an empty string and consume only
// that byte. The string also ends at the end of the data or before a line feed.
std::string_view ReadCountedString(MessageStream& stream) {
  std::int8_t length = ReadByte(stream);
  if (length <= 0) return {};
  const char* start = stream.Data() + stream.Position();
  std::size_t available = stream.Size() - stream.Position();
  std::size_t count = static_cast<std::size_t>(length) < available ? static_cast<std::size_t>(length) : available;
  // The stream then stays on the line feed, not behind the counted bytes: length 5 with "ab", a
  // line feed and "cd" gives "ab", and the next read starts at the line feed.
  if (const void* lineFeed = std::memchr(start, '\n', count))
    count = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - start);
  return stream.Take(count);
}

std::int8_t ReadByte(MessageStream& stream) { return static_cast<std::int8_t>(ReadLittleEndian(stream, 1)); }
std::int16_t ReadWord(MessageStream& stream) { return static_cast<std::int16_t>(ReadLittleEndian(stream, 2)); }
std::int32_t ReadLong(MessageStream& stream) { return static_cast<std::int32_t>(ReadLittleEndian(stream, 4)); }

// Expects the stream on a block's length word, which does not count its own two bytes. A negative
// length takes the stream to the end, so whatever is read after it comes out empty or 0.
void StepOverBlock(MessageStream& stream) {
  std::int16_t length = ReadWord(stream);
  if (length < 0)
    stream.Seek(stream.Size());
  else
    stream.Move(length);
}

// Tells from the first bytes of a file how many bytes from its start are wanted, so that a caller
// can avoid reading the rest. UINT64_MAX means the whole file; a head without the signature asks
// for no more than it already holds.
std::uint64_t MessageFileExtent(std::string_view head) {
  constexpr std::uint64_t kAll = UINT64_MAX;
  MessageStream stream(head.data(), head.size());
  const std::optional<int> type = RecognizeMessageFile(stream);
  if (!type) return head.size();
  // In types 1, 2 and 5 the text runs to the end of the file, and a thread file holds record after
  // record, so no smaller extent would do.
  if (*type == 1 || *type == 2 || *type == kThreadRecordType || *type == 5) return kAll;
  // Three counted strings of at most 127 bytes after their length bytes.
  if (*type != 6) return kSubjectOffset + 3 * 128;
  // A length with the high bit set takes its block to the end of the file: all of it.
  stream.Seek(kBlock1LengthOffset);
  // Follows the same path as type 6 in LocateMessageFields, and the two must change together. With
  // block 1 of 100 bytes, block 2 starts at 9 + 100 = 109; with 10 bytes in it, the text length
  // lies at 109 + 2 + 10 = 121, and a text of 500 bytes ends at 121 + 4 + 500 = 625.
  const std::int16_t block1 = ReadWord(stream);
  const std::size_t block2At = kRecordTypeOffset + static_cast<std::size_t>(block1);
  // A negative length has wrapped block2At by now, but the sign is tested first and the sum is
  // then not used. A head too short to hold the next length word also asks for the whole file.
  if (block1 < 0 || block2At + 2 > head.size()) return kAll;
  stream.Seek(block2At);
  const std::int16_t block2 = ReadWord(stream);
  const std::size_t lengthAt = block2At + 2 + static_cast<std::size_t>(block2);
  if (block2 < 0 || lengthAt + 4 > head.size()) return kAll;
  stream.Seek(lengthAt);
  const std::int32_t length = ReadLong(stream);
  return lengthAt + 4 + (length > 0 ? static_cast<std::uint64_t>(length) : 0);
}

// Empty only when the signature does not match. Any type byte is returned, known or not, and a
// file that ends before that byte gives type 0.
std::optional<int> RecognizeMessageFile(MessageStream& stream) {
  stream.Seek(kSignatureOffset);
  // Six characters at most, stopping before a line feed: a line feed never matches, so this
  // is a comparison of the first six bytes.
  std::string_view signature = stream.Take(kSignatureLength);
  if (signature != std::string_view(kMessageSignature, kSignatureLength)) return std::nullopt;
  stream.Seek(kRecordTypeOffset);
  return ReadByte(stream);
}

// The subject and the next two strings are read for every type, but count as author name and
// address only for types 1, 2, 5 and 6. Other types leave the author, recipient and text fields as
// they were made.
MessageFields LocateMessageFields(MessageStream& stream) {
  MessageFields fields;
  stream.Seek(kRecordTypeOffset);
  fields.recordType = ReadByte(stream);
  fields.sent = ReadDate(stream, kSentDateOffset);
  fields.received = ReadDate(stream, kReceivedDateOffset);
  stream.Seek(kSubjectOffset);
  fields.subject = ReadCountedString(stream);
  fields.secondHeader = ReadCountedString(stream);
  std::string_view thirdHeader = ReadCountedString(stream);

  const int type = fields.recordType;
  if (type == 1 || type == 2 || type == 5 || type == 6) {
    fields.authorName = Located(fields.secondHeader);
    fields.authorAddress = Located(thirdHeader);
  }
  if (type == 1 || type == 2) {
    // The recipient's strings lie inside block 2, so this steps over block 1 and then into block 2
    // instead of over it.
    stream.Seek(kBlock1LengthOffset);
    StepOverBlock(stream);
    stream.Move(kRecipientSkip);
    for (int dropped = 0; dropped < 3; ++dropped) ReadCountedString(stream);
    ReadByte(stream);
    fields.recipientName = Located(ReadCountedString(stream));
    fields.recipientAddress = Located(ReadCountedString(stream));

    // Starts again from block 1, because reading the strings left the stream somewhere inside
    // block 2. The text begins after the third block.
    stream.Seek(kBlock1LengthOffset);
    for (int block = 0; block < 3; ++block) StepOverBlock(stream);
    fields.text = TextToEnd(stream);
  } else if (type == 5) {
    stream.Seek(kBlock1LengthOffset);
    StepOverBlock(stream);
    fields.text = TextToEnd(stream);
  } else if (type == 6) {
    stream.Seek(kBlock1LengthOffset);
    StepOverBlock(stream);
    StepOverBlock(stream);
    // Type 6 declares its text length in four bytes after block 2. A negative length takes nothing
    // and leaves the text not located; one too large is cut at the end of the file.
    std::int32_t length = ReadLong(stream);
    fields.text = TextOf(stream.Take(length > 0 ? static_cast<std::size_t>(length) : 0), length);
  }
  return fields;
}

// The records begin after two blocks. When the file is cut short within them, this is the end of
// the data, which a walk must take as having no records.
std::size_t FirstThreadRecord(MessageStream& stream) {
  stream.Seek(kBlock1LengthOffset);
  StepOverBlock(stream);
  StepOverBlock(stream);
  return stream.Position();
}

// Reads one record and sets `next` to where the following one starts. `start` must lie before the
// end of the data: at the end `next` could not advance, so a walk has to stop there.
ThreadRecordFields LocateThreadRecord(MessageStream& stream, std::size_t start) {
  ThreadRecordFields record;
  record.start = start;
  record.sent = ReadDate(stream, start + kThreadSentOffset);
  record.received = ReadDate(stream, start + kThreadReceivedOffset);
  stream.Seek(start + kThreadStringsOffset);
  record.authorName = ReadCountedString(stream);
  record.authorAddress = ReadCountedString(stream);
  record.recipientName = ReadCountedString(stream);
  record.recipientAddress = ReadCountedString(stream);

  stream.Seek(start);
  std::int16_t w = ReadWord(stream);
  if (w < kThreadRecordMinimumW) {
    stream.Seek(stream.Size());
  } else {
    // `w` counts from the start of the record, and its own two bytes are already read. With start
    // 100 and w 60 the stream goes from 102 to 160, the text length fills 160 and 161, and a text
    // of 40 bytes starts at 162, which makes `next` 202.
    stream.Move(w - 2);
    std::int16_t length = ReadWord(stream);
    if (length < 0)
      stream.Seek(stream.Size());
    else
      record.text = TextOf(stream.Take(static_cast<std::size_t>(length)), length);
  }
  // A record cut short anywhere ends at the end of the file, which is still beyond `start`.
  record.next = stream.Position();
  return record;
}

namespace {

constexpr std::size_t kStripesPerBlock = 16;
// The stripe at place 15 uses words 15 to 22 and the mixing after each block uses the last eight,
// 16 to 23, so a smaller table would be read past its end.
constexpr std::size_t kSecretWords = 24;  // a stripe's 8 words at each of 16 places, and more

// Fixed random words (splitmix64 from a constant): the secret each lane mixes in.
struct Secret {
  std::uint64_t words[kSecretWords] = {};
};

// Runs at compile time. All stripe routines and Merge draw on this table, so changing a constant
// here changes the keys.
constexpr Secret MakeSecret() {
  Secret secret;
  std::uint64_t state = 0x51A7C0DE2026ull;
  for (std::uint64_t& word : secret.words) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    word = z ^ (z >> 31);
  }
  return secret;
}

constexpr Secret kSecret = MakeSecret();

std::uint64_t Word(const char* bytes) {
  std::uint64_t word;
  // Copied because a stripe can start at any address, where reading through a 64-bit pointer is
  // not allowed.
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// `count` stripes added to `lanes`, `inBlock` of the block in hand already taken; returns how
// many of the block in hand are taken after them. A lane's word keyed, times its own halves; the
// word added to its neighbour.
std::size_t PortableStripes(std::uint64_t (&lanes)[8], std::size_t inBlock, const char* stripes, std::size_t count) {
  for (const char* const end = stripes + count * 64; stripes < end; stripes += 64) {
    // The secret slides one word for each stripe, so equal stripes at different places in a block
    // are mixed with different words.
    const std::uint64_t* const secret = kSecret.words + inBlock;
    for (std::size_t lane = 0; lane < 8; ++lane) {
      const std::uint64_t word = Word(stripes + 8 * lane);
      const std::uint64_t keyed = word ^ secret[lane];
      // When either half of the keyed word is 0 the product is 0 as well; the plain word added to
      // the other lane of the pair still lets the input count.
      lanes[lane ^ 1] += word;
      lanes[lane] += (keyed & 0xFFFFFFFFull) * (keyed >> 32);
    }
    // After 16 stripes the lanes are mixed and the place returns to 0. Starting at place 14 with
    // three stripes, they take places 14, 15 and 0, the mixing falls after the second, and 1 is
    // returned.
    if (++inBlock < kStripesPerBlock) continue;
    inBlock = 0;
    for (std::size_t lane = 0; lane < 8; ++lane)
      lanes[lane] = (lanes[lane] ^ (lanes[lane] >> 47) ^ kSecret.words[kSecretWords - 8 + lane]) * 0x9E3779B1ull;
  }
  return inBlock;
}

#if defined(__SSE2__)
#define QUARRIX_SSE2_STRIPES 1
// PortableStripes with two lanes in each register. The lanes in locals, so that they stay in
// registers from stripe to stripe.
std::size_t Sse2Stripes(std::uint64_t (&lanesOut)[8], std::size_t inBlock, const char* stripes, std::size_t count) {
  __m128i lanes[4];
  for (std::size_t pair = 0; pair < 4; ++pair)
    lanes[pair] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanesOut + 2 * pair));
  const __m128i multiplier = _mm_set1_epi64x(0x9E3779B1);
  for (const char* const end = stripes + count * 64; stripes < end; stripes += 64) {
    const auto* const secret = reinterpret_cast<const __m128i*>(kSecret.words + inBlock);
    for (std::size_t pair = 0; pair < 4; ++pair) {
      const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stripes) + pair);
      const __m128i keyed = _mm_xor_si128(words, _mm_loadu_si128(secret + pair));
      // _mm_mul_epu32 multiplies only the low 32 bits of each lane, so the shuffle brings the high
      // halves down to serve as the other factor.
      const __m128i product = _mm_mul_epu32(keyed, _mm_shuffle_epi32(keyed, _MM_SHUFFLE(0, 3, 0, 1)));
      // The second shuffle swaps the two lanes of the register, which is the `lane ^ 1` of
      // PortableStripes.
      lanes[pair] =
          _mm_add_epi64(lanes[pair], _mm_add_epi64(product, _mm_shuffle_epi32(words, _MM_SHUFFLE(1, 0, 3, 2))));
    }
    if (++inBlock < kStripesPerBlock) continue;
    inBlock = 0;
    const auto* const scramble = reinterpret_cast<const __m128i*>(kSecret.words + kSecretWords - 8);
    for (std::size_t pair = 0; pair < 4; ++pair) {
      const __m128i mixed =
          _mm_xor_si128(_mm_xor_si128(lanes[pair], _mm_srli_epi64(lanes[pair], 47)), _mm_loadu_si128(scramble + pair));
      // SSE2 has no 64-bit multiply: the low and high halves are multiplied separately and the
      // high product is shifted up by 32, which gives the same low 64 bits.
      lanes[pair] = _mm_add_epi64(_mm_mul_epu32(mixed, multiplier),
                                  _mm_slli_epi64(_mm_mul_epu32(_mm_srli_epi64(mixed, 32), multiplier), 32));
    }
  }
  for (std::size_t pair = 0; pair < 4; ++pair)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanesOut + 2 * pair), lanes[pair]);
  return inBlock;
}
#endif

#if defined(__x86_64__) || defined(__i386__)
#define QUARRIX_AVX2_STRIPES 1
// PortableStripes with four lanes in each register, on processors that have AVX2 (asked once,
// at run time): a register's halves are each what one of Sse2Stripes holds.
__attribute__((target("avx2"))) std::size_t Avx2Stripes(std::uint64_t (&lanesOut)[8], std::size_t inBlock,
                                                        const char* stripes, std::size_t count) {
  // The target attribute lets this function use AVX2 while the rest of the build does not, so it
  // may be called only on a processor that has it.
  __m256i lanes[2];
  for (std::size_t half = 0; half < 2; ++half)
    lanes[half] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanesOut + 4 * half));
  const __m256i multiplier = _mm256_set1_epi64x(0x9E3779B1);
  for (const char* const end = stripes + count * 64; stripes < end; stripes += 64) {
    const auto* const secret = reinterpret_cast<const __m256i*>(kSecret.words + inBlock);
    for (std::size_t half = 0; half < 2; ++half) {
      const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stripes) + half);
      const __m256i keyed = _mm256_xor_si256(words, _mm256_loadu_si256(secret + half));
      const __m256i product = _mm256_mul_epu32(keyed, _mm256_shuffle_epi32(keyed, _MM_SHUFFLE(0, 3, 0, 1)));
      // This shuffle works within each 128-bit half, which is enough because the lanes of a pair
      // always share a half.
      lanes[half] = _mm256_add_epi64(lanes[half],
                                     _mm256_add_epi64(product, _mm256_shuffle_epi32(words, _MM_SHUFFLE(1, 0, 3, 2))));
    }
    if (++inBlock < kStripesPerBlock) continue;
    inBlock = 0;
    const auto* const scramble = reinterpret_cast<const __m256i*>(kSecret.words + kSecretWords - 8);
    for (std::size_t half = 0; half < 2; ++half) {
      const __m256i mixed = _mm256_xor_si256(_mm256_xor_si256(lanes[half], _mm256_srli_epi64(lanes[half], 47)),
                                             _mm256_loadu_si256(scramble + half));
      lanes[half] = _mm256_add_epi64(_mm256_mul_epu32(mixed, multiplier),
                                     _mm256_slli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(mixed, 32), multiplier), 32));
    }
  }
  for (std::size_t half = 0; half < 2; ++half)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanesOut + 4 * half), lanes[half]);
  return inBlock;
}

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}
#endif

// The 128-bit product of `a` and `b`, its halves folded together.
std::uint64_t MultiplyFold(std::uint64_t a, std::uint64_t b) {
  // The high half is kept by xor instead of being dropped, as a plain 64-bit multiplication would
  // do.
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// The last mixing of MurmurHash3: every input bit reaches every output bit.
std::uint64_t Mix(std::uint64_t value) {
  value ^= value >> 33;
  value *= 0xFF51AFD7ED558CCDull;
  value ^= value >> 33;
  value *= 0xC4CEB9FE1A85EC53ull;
  return value ^ (value >> 33);
}

// The lanes, pairwise multiplied with secret words from `first` on, summed onto `start`.
std::uint64_t Merge(const std::uint64_t (&lanes)[8], std::size_t first, std::uint64_t start) {
  // Four products take in all eight lanes. `first` picks eight secret words, so the same lanes
  // give unrelated results for 0 and for 8.
  for (std::size_t lane = 0; lane < 8; lane += 2)
    start += MultiplyFold(lanes[lane] ^ kSecret.words[first + lane], lanes[lane + 1] ^ kSecret.words[first + lane + 1]);
  return Mix(start);
}

}  // namespace

// All routines start from these lanes, so they are part of what defines a key: another value here
// gives other keys for the same bytes.
ContentHasher::ContentHasher()
    : lanes_{0x9E3779B1ull,         0x9E3779B185EBCA87ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
             0x85EBCA77C2B2AE63ull, 0x85EBCA77ull,         0x27D4EB2F165667C5ull, 0x61C8864Full} {}

void ContentHasher::AddStripes(const char* stripes, std::size_t count) {
  // Most of a file's fields are shorter than a stripe.
  if (count == 0) return;
#if defined(QUARRIX_AVX2_STRIPES)
  // A path set to Avx2 is taken without asking the processor; whoever sets it must have asked
  // HasHasherPath. Only Fastest asks here, and falls through to the next routine when the answer
  // is no.
  if (path_ == HasherPath::Avx2 || (path_ == HasherPath::Fastest && HaveAvx2())) {
    stripes_ = Avx2Stripes(lanes_, stripes_, stripes, count);
    return;
  }
#endif
#if defined(QUARRIX_SSE2_STRIPES)
  if (path_ != HasherPath::Portable) {
    stripes_ = Sse2Stripes(lanes_, stripes_, stripes, count);
    return;
  }
#endif
  // stripes_ carries the place in the block from call to call, so it does not matter how the
  // stripes are divided among calls.
  stripes_ = PortableStripes(lanes_, stripes_, stripes, count);
}

// Only the total length is kept, not where one call ends: "ab" then "c" counts 3 bytes just as "a"
// then "bc" does. A caller to whom the boundary matters has to add it as well, for example as a
// length through AddNumber.
void ContentHasher::Add(std::string_view bytes) {
  length_ += bytes.size();
  queue_.Add(bytes.data(), bytes.size(),
             [this](const char* stripes, std::size_t count) { AddStripes(stripes, count); });
}

// Always eight bytes, lowest first, whatever the byte order of the processor: 0x0102 is added as
// 02 01 and six zeros.
void ContentHasher::AddNumber(std::uint64_t number) {
  char bytes[8];
  for (char& byte : bytes) {
    byte = static_cast<char>(number & 0xFF);
    number >>= 8;
  }
  Add(std::string_view(bytes, sizeof bytes));
}

// Works on a copy, so the hasher is unchanged and can take more bytes afterwards. One byte "a" and
// "a" with a zero after it fill the same padded stripe, but their lengths 1 and 2 start the merges
// differently.
ContentKey ContentHasher::Key() const {
  // The last stripe padded with zeros; the length tells the padding from bytes.
  ContentHasher last = *this;
  char stripe[kStripe];
  if (queue_.Rest(stripe) > 0) last.AddStripes(stripe, 1);
  ContentKey key{Merge(last.lanes_, 0, length_ * 0x9E3779B185EBCA87ull),
                 Merge(last.lanes_, 8, ~(length_ * 0xC2B2AE3D27D4EB4Full))};
  // A result equal to a default-made ContentKey is altered, so that value is not returned for any
  // content.
  if (key == ContentKey{}) key.low = 1;
  return key;
}

ContentKey KeyOfContent(std::string_view bytes) { return KeyOfContentBy(HasherPath::Fastest, bytes); }

// Fastest and Portable hold everywhere, because AddStripes ends in the portable routine when no
// other applies.
bool HasHasherPath(HasherPath path) {
  switch (path) {
    case HasherPath::Fastest:
    case HasherPath::Portable: return true;
    case HasherPath::Sse2:
#if defined(QUARRIX_SSE2_STRIPES)
      return true;
#else
      return false;
#endif
    case HasherPath::Avx2:
#if defined(QUARRIX_AVX2_STRIPES)
      return HaveAvx2();
#else
      return false;
#endif
  }
  return false;
}

ContentKey KeyOfContentBy(HasherPath path, std::string_view bytes) {
  ContentHasher hasher;
  // Set before Add, since that is where the full stripes are taken; Key copies the path along with
  // the rest for the last one.
  hasher.path_ = path;
  hasher.Add(bytes);
  return hasher.Key();
}

}  // namespace cabinet
