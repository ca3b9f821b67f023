#include "cabinet/message_file.h"

#include <cstring>

#include "platform/dosfs/dosfs.h"

namespace cabinet {
namespace {

constexpr std::size_t kSignatureOffset = 0;
constexpr std::size_t kSignatureLength = 6;
constexpr std::size_t kBlock1LengthOffset = 7;
constexpr std::size_t kRecordTypeOffset = 9;
constexpr std::size_t kSentDateOffset = 13;
constexpr std::size_t kReceivedDateOffset = 19;
constexpr std::size_t kSubjectOffset = 26;
// Block 2 of types 1 and 2: 12 bytes after its length, three strings and one byte before the
// recipient's name.
constexpr std::int64_t kRecipientSkip = 2 + 12;
constexpr std::size_t kThreadSentOffset = 22;
constexpr std::size_t kThreadReceivedOffset = 28;
constexpr std::size_t kThreadStringsOffset = 31;

// Little-endian value of `width` bytes; 0 when fewer are left.
std::uint32_t ReadLittleEndian(MessageStream& stream, std::size_t width) {
  std::string_view bytes = stream.Take(width);
  if (bytes.size() < width) return 0;
  std::uint32_t value = 0;
  for (std::size_t i = width; i > 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i - 1]);
  return value;
}

MessageDate ReadDate(MessageStream& stream, std::size_t position) {
  stream.Seek(position);
  MessageDate date;
  date.day = ReadByte(stream);
  date.month = ReadByte(stream);
  date.year = ReadByte(stream);
  return date;
}

FieldText Located(std::string_view text) { return FieldText{true, text}; }

// A text that is located only when its length is above zero.
FieldText TextOf(std::string_view text, std::int64_t length) {
  if (length <= 0) return FieldText{};
  return Located(text);
}

FieldText TextToEnd(MessageStream& stream) {
  std::size_t length = stream.Size() - stream.Position();
  return TextOf(stream.Take(length), static_cast<std::int64_t>(length));
}

}  // namespace

void MessageStream::Move(std::int64_t count) {
  if (count < 0) {
    std::size_t back = static_cast<std::size_t>(-(count + 1)) + 1;
    position_ = back > position_ ? 0 : position_ - back;
  } else {
    std::size_t left = size_ - position_;
    position_ += static_cast<std::size_t>(count) < left ? static_cast<std::size_t>(count) : left;
  }
}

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

std::string_view ReadCountedString(MessageStream& stream) {
  std::int8_t length = ReadByte(stream);
  if (length <= 0) return {};
  const char* start = stream.Data() + stream.Position();
  std::size_t available = stream.Size() - stream.Position();
  std::size_t count = static_cast<std::size_t>(length) < available ? static_cast<std::size_t>(length) : available;
  if (const void* lineFeed = std::memchr(start, '\n', count))
    count = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - start);
  return stream.Take(count);
}

std::int8_t ReadByte(MessageStream& stream) { return static_cast<std::int8_t>(ReadLittleEndian(stream, 1)); }
std::int16_t ReadWord(MessageStream& stream) { return static_cast<std::int16_t>(ReadLittleEndian(stream, 2)); }
std::int32_t ReadLong(MessageStream& stream) { return static_cast<std::int32_t>(ReadLittleEndian(stream, 4)); }

void StepOverBlock(MessageStream& stream) {
  std::int16_t length = ReadWord(stream);
  if (length < 0)
    stream.Seek(stream.Size());
  else
    stream.Move(length);
}

std::uint64_t MessageFileExtent(std::string_view head) {
  constexpr std::uint64_t kAll = UINT64_MAX;
  MessageStream stream(head.data(), head.size());
  const std::optional<int> type = RecognizeMessageFile(stream);
  if (!type) return head.size();
  if (*type == 1 || *type == 2 || *type == kThreadRecordType || *type == 5) return kAll;
  // Three counted strings of at most 127 bytes after their length bytes.
  if (*type != 6) return kSubjectOffset + 3 * 128;
  // A length with the high bit set takes its block to the end of the file: all of it.
  stream.Seek(kBlock1LengthOffset);
  const std::int16_t block1 = ReadWord(stream);
  const std::size_t block2At = kRecordTypeOffset + static_cast<std::size_t>(block1);
  if (block1 < 0 || block2At + 2 > head.size()) return kAll;
  stream.Seek(block2At);
  const std::int16_t block2 = ReadWord(stream);
  const std::size_t lengthAt = block2At + 2 + static_cast<std::size_t>(block2);
  if (block2 < 0 || lengthAt + 4 > head.size()) return kAll;
  stream.Seek(lengthAt);
  const std::int32_t length = ReadLong(stream);
  return lengthAt + 4 + (length > 0 ? static_cast<std::uint64_t>(length) : 0);
}

std::optional<int> RecognizeMessageFile(MessageStream& stream) {
  stream.Seek(kSignatureOffset);
  // Six characters at most, stopping before a line feed: a line feed never matches, so this
  // is a comparison of the first six bytes.
  std::string_view signature = stream.Take(kSignatureLength);
  if (signature != std::string_view(kMessageSignature, kSignatureLength)) return std::nullopt;
  stream.Seek(kRecordTypeOffset);
  return ReadByte(stream);
}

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
    stream.Seek(kBlock1LengthOffset);
    StepOverBlock(stream);
    stream.Move(kRecipientSkip);
    for (int dropped = 0; dropped < 3; ++dropped) ReadCountedString(stream);
    ReadByte(stream);
    fields.recipientName = Located(ReadCountedString(stream));
    fields.recipientAddress = Located(ReadCountedString(stream));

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
    std::int32_t length = ReadLong(stream);
    fields.text = TextOf(stream.Take(length > 0 ? static_cast<std::size_t>(length) : 0), length);
  }
  return fields;
}

std::size_t FirstThreadRecord(MessageStream& stream) {
  stream.Seek(kBlock1LengthOffset);
  StepOverBlock(stream);
  StepOverBlock(stream);
  return stream.Position();
}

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

}  // namespace cabinet
