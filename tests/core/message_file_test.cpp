/*
 * Tests run from single reads on a byte stream, through locating fields in message and thread
 * files, to loading files from disk and hashing content. The layout tests mostly build a file
 * image with the fixtures, sometimes damage it, wrap it with StreamOver and compare the located
 * fields with what was put in. Damaged or short input is expected to give empty or shortened
 * fields and a position within the file, not an error. Thread files are walked in order:
 * FirstThreadRecord gives the first offset, and each record's next gives the one after, until the
 * file size is reached. Located text points into the wrapped bytes, so these must outlive it.
 */
#include "cabinet/message_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cabinet/content_key_testing.h"
#include "tests/core/test_support.h"
#include "tools/cabinet_writer.h"

namespace {

using cabinet::MessageStream;

// Hands over only a pointer and a size, so pass a named string that lives as long as the stream
// and the views taken from it, not a temporary.
MessageStream StreamOver(const std::string& bytes) { return MessageStream(bytes.data(), bytes.size()); }

// Lays the low 16 bits out with the low byte first, so Word(0x8001) gives the bytes 01 80, which a
// signed read takes as -32767. Higher bits of the value are dropped.
std::string Word(int value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

TEST(ReadPrimitives, SignedWidthsLittleEndian) {
  // The explicit 13 (1 + 2 + 2 + 4 + 4) is needed because the last number holds zero bytes, at
  // which a plain literal conversion would stop.
  const std::string bytes(
      "\xFE"
      "\x34\x12"
      "\xFF\xFF"
      "\x78\x56\x34\x12"
      "\x00\x00\x00\x80",
      13);
  MessageStream stream = StreamOver(bytes);
  // Widths are signed: the byte FE is -2, not 254.
  EXPECT_EQ(cabinet::ReadByte(stream), -2);
  EXPECT_EQ(cabinet::ReadWord(stream), 0x1234);
  EXPECT_EQ(cabinet::ReadWord(stream), -1);
  EXPECT_EQ(cabinet::ReadLong(stream), 0x12345678);
  EXPECT_EQ(cabinet::ReadLong(stream), INT32_MIN);
  EXPECT_EQ(stream.Position(), stream.Size());
}

TEST(ReadPrimitives, NumberCutShortReadsZeroAndLeavesTheStreamAtTheEnd) {
  const std::string bytes = "\x01\x02\x03";
  MessageStream stream = StreamOver(bytes);
  // Two bytes are left for a four-byte number. The read must give 0 instead of a value made of 02
  // 03, and must use up those two bytes, so the position ends at 3 and not at 1.
  stream.Seek(1);
  EXPECT_EQ(cabinet::ReadLong(stream), 0);
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(cabinet::ReadByte(stream), 0);
  EXPECT_EQ(stream.Position(), 3u);
}

// One counted string: a length byte followed by its characters. The name becomes part of the
// test's name, so it has to be unique and made of letters, digits and underscores.
struct CountedCase {
  const char* name;
  std::string bytes;
  std::string expected;
  // Counts the length byte as well: "hello" with length 5 leaves the position at 1 + 5 = 6.
  std::size_t positionAfter;
};

class CountedStringTest : public testing::TestWithParam<CountedCase> {};

TEST_P(CountedStringTest, ReadsAsLaidDown) {
  const CountedCase& c = GetParam();
  MessageStream stream = StreamOver(c.bytes);
  EXPECT_EQ(cabinet::ReadCountedString(stream), c.expected);
  EXPECT_EQ(stream.Position(), c.positionAfter);
}

// A line feed ends a string before its count is used up and is left unread: in "\x05he\nlo" the
// position is 3, on the line feed itself. The length byte is signed, so 85 is negative and gives
// an empty string with only that byte consumed. Literals such as "\x03" "a\0b" are split because a
// following a, b or c would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(Cases, CountedStringTest,
                         testing::Values(CountedCase{"plain", std::string("\x05helloX"), "hello", 6},
                                         CountedCase{"empty_consumes_one_byte", std::string("\x00rest", 5), "", 1},
                                         CountedCase{"line_feed_ends_early_and_stays", std::string("\x05he\nlo"), "he",
                                                     3},
                                         CountedCase{"line_feed_first", std::string("\x03\nab"), "", 1},
                                         CountedCase{"zero_byte_kept",
                                                     std::string("\x03"
                                                                 "a\0b",
                                                                 4),
                                                     std::string("a\0b", 3), 4},
                                         CountedCase{"cut_short_gives_what_is_there",
                                                     std::string("\x09"
                                                                 "abc"),
                                                     "abc", 4},
                                         CountedCase{"high_bit_length_is_empty",
                                                     std::string("\x85"
                                                                 "abcdef"),
                                                     "", 1},
                                         CountedCase{"nothing_left", std::string(), "", 0}),
                         [](const testing::TestParamInfo<CountedCase>& info) { return info.param.name; });

TEST(ReadPrimitives, StepOverBlockWithHighBitLengthGoesToTheEnd) {
  // The word 0x8000 reads as -32768. Taken as a plain distance it would move backwards; the
  // expected result is the end, position 12.
  const std::string bytes = Word(0x8000) + std::string(10, 'x');
  MessageStream stream = StreamOver(bytes);
  cabinet::StepOverBlock(stream);
  EXPECT_EQ(stream.Position(), stream.Size());
}

TEST(ReadPrimitives, PositioningStaysInsideTheFile) {
  const std::string bytes(10, 'x');
  MessageStream stream = StreamOver(bytes);
  // Positions are clamped to 0 through 10, the size itself being a valid place to stand. From 10,
  // -4 gives 6, and -100 then stops at 0.
  stream.Seek(100);
  EXPECT_EQ(stream.Position(), 10u);
  stream.Move(-4);
  EXPECT_EQ(stream.Position(), 6u);
  stream.Move(-100);
  EXPECT_EQ(stream.Position(), 0u);
  // The extreme distances must clamp like any other, whatever arithmetic Move uses.
  stream.Move(INT64_MIN);
  EXPECT_EQ(stream.Position(), 0u);
  stream.Move(INT64_MAX);
  EXPECT_EQ(stream.Position(), 10u);
  // At the end, Take gives an empty piece, even though five bytes were asked for.
  EXPECT_EQ(stream.Take(5).size(), 0u);
}

TEST(Recognition, SignatureDecides) {
  // The type is the tenth byte, at offset 9, read as signed, so FF gives -1. Recognition does not
  // judge the type: 0 and 7 come back as they are, and nullopt is kept for a wrong, differently
  // cased or incomplete signature.
  struct Case {
    std::string bytes;
    std::optional<int> type;
  } cases[] = {
      {std::string("VIS000\0\0\0\x01", 10), 1},
      {std::string("VIS000\0\0\0\x03", 10), 3},
      {std::string("VIS000\0\0\0\x00", 10), 0},
      {std::string("VIS000\0\0\0\x07", 10), 7},
      {std::string("VIS000\0\0\0\xFF", 10), -1},
      {std::string("VIS000"), 0},  // no type byte: reads as 0
      {std::string("vis000\0\0\0\x01", 10), std::nullopt},
      {std::string("VIS001\0\0\0\x01", 10), std::nullopt},
      {std::string("VIS00"), std::nullopt},
      {std::string("VIS\n00\0\0\0\x01", 10), std::nullopt},
      {std::string(), std::nullopt},
  };
  for (const Case& c : cases) {
    MessageStream stream = StreamOver(c.bytes);
    EXPECT_EQ(cabinet::RecognizeMessageFile(stream), c.type) << testing::PrintToString(c.bytes);
  }
}

// States which fields a record type is expected to have located. The author and recipient flags
// each stand for a name and an address together.
struct FieldExpectation {
  int type;
  bool author;
  bool recipient;
  bool text;
};

TEST(LocateMessageFields, EachRecordTypeCarriesItsFields) {
  // Type 3 is left to the ThreadRecords tests. Types 0 and 9 show that other types still give a
  // subject and dates but no located fields.
  const FieldExpectation expectations[] = {
      {1, true, true, true},  {2, true, true, true},    {4, false, false, false}, {5, true, false, true},
      {6, true, false, true}, {0, false, false, false}, {9, false, false, false},
  };
  for (const FieldExpectation& e : expectations) {
    SCOPED_TRACE(e.type);
    const fixtures::Message message = testsupport::FiguresMessage(e.type);
    const std::string bytes = fixtures::MessageFileBytes(message);
    MessageStream stream = StreamOver(bytes);
    cabinet::MessageFields fields = cabinet::LocateMessageFields(stream);
    EXPECT_EQ(fields.recordType, e.type);
    EXPECT_EQ(fields.subject, "Quarterly figures");
    EXPECT_EQ(fields.sent.day, 4);
    EXPECT_EQ(fields.sent.month, 3);
    EXPECT_EQ(fields.sent.year, 26);
    EXPECT_EQ(fields.received.day, 5);
    EXPECT_EQ(fields.authorName.located, e.author);
    EXPECT_EQ(fields.authorAddress.located, e.author);
    // The texts are compared only where the type carries them; for other types the located flag
    // alone is checked.
    if (e.author) {
      EXPECT_EQ(fields.secondHeader, "Bo Ray");
      EXPECT_EQ(fields.authorName.text, "Bo Ray");
      EXPECT_EQ(fields.authorAddress.text, "bo@host");
    }
    EXPECT_EQ(fields.recipientName.located, e.recipient);
    EXPECT_EQ(fields.recipientAddress.located, e.recipient);
    if (e.recipient) {
      EXPECT_EQ(fields.recipientName.text, "Ann Lee");
      EXPECT_EQ(fields.recipientAddress.text, "ann@host");
    }
    EXPECT_EQ(fields.text.located, e.text);
    if (e.text) {
      EXPECT_EQ(fields.text.text, message.text);
    }
  }
}

TEST(LocateMessageFields, TypeFiveTextIsEverythingAfterBlockOne) {
  fixtures::Message message = testsupport::FiguresMessage(5);
  // The text starts with what could pass for a length word (05 00) and also holds a signature, a
  // line feed and a closing zero byte. None of these may shorten it. The count 19 keeps both zero
  // bytes in the string.
  message.text = std::string("\x05\x00VIS000 anything\n\0", 19);
  const std::string bytes = fixtures::MessageFileBytes(message);
  MessageStream stream = StreamOver(bytes);
  EXPECT_EQ(cabinet::LocateMessageFields(stream).text.text, message.text);
}

TEST(LocateMessageFields, EmptyTextIsNotLocated) {
  // These types do carry text, so located has to depend on there being at least one character and
  // not on the type alone.
  for (int type : {1, 5, 6}) {
    fixtures::Message message = testsupport::FiguresMessage(type);
    message.text.clear();
    const std::string bytes = fixtures::MessageFileBytes(message);
    MessageStream stream = StreamOver(bytes);
    EXPECT_FALSE(cabinet::LocateMessageFields(stream).text.located) << type;
  }
}

TEST(LocateMessageFields, TypeSixLengthBeyondTheEndGivesWhatIsThere) {
  fixtures::Message message = testsupport::FiguresMessage(6);
  std::string bytes = fixtures::MessageFileBytes(message);
  // The text is the last thing in a type 6 file and a four-byte length stands right before it,
  // hence the 4.
  const std::size_t lengthAt = bytes.size() - message.text.size() - 4;
  bytes[lengthAt + 2] = 0x01;  // + 65536
  MessageStream stream = StreamOver(bytes);
  cabinet::FieldText text = cabinet::LocateMessageFields(stream).text;
  EXPECT_TRUE(text.located);
  EXPECT_EQ(text.text, message.text);
  // This sets the sign bit in the highest byte while the earlier change stays in place. The bytes
  // are edited only after the views into them have been compared.
  bytes[lengthAt + 3] = '\x80';  // negative
  stream = StreamOver(bytes);
  EXPECT_FALSE(cabinet::LocateMessageFields(stream).text.located);
}

TEST(LocateMessageFields, SubjectWithLineFeedStopsAndTheNextStringStartsAtIt) {
  fixtures::Message message = testsupport::FiguresMessage(1);
  message.subject = "ab\ncd";
  // The name must be exactly ten characters long: its length byte is then 10, the same value as a
  // line feed, and that is what ends the second string after "cd".
  message.authorName = "Ann Author";
  const std::string bytes = fixtures::MessageFileBytes(message);
  MessageStream stream = StreamOver(bytes);
  cabinet::MessageFields fields = cabinet::LocateMessageFields(stream);
  EXPECT_EQ(fields.subject, "ab");
  // The next string's length byte is the line feed itself (10); its characters "cd" end before
  // the next line feed, which is S2's own length byte (10 for "Ann Author").
  EXPECT_EQ(fields.secondHeader, "cd");
}

TEST(LocateMessageFields, FileCutShortAnywhereStaysInside) {
  const std::string whole = fixtures::MessageFileBytes(testsupport::FiguresMessage(1));
  // Runs from the empty file up to and including the whole one, so a cut falls inside each string,
  // number and block once.
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    const std::string cut = whole.substr(0, length);
    MessageStream stream = StreamOver(cut);
    cabinet::MessageFields fields = cabinet::LocateMessageFields(stream);
    const char* begin = cut.data();
    const char* end = begin + cut.size();
    for (std::string_view view : {fields.subject, fields.secondHeader, fields.recipientName.text,
                                  fields.recipientAddress.text, fields.text.text}) {
      // An empty view may have any data pointer, even null, so only views with characters are
      // checked against the buffer.
      if (view.empty()) continue;
      EXPECT_GE(view.data(), begin);
      EXPECT_LE(view.data() + view.size(), end);
    }
    if (length == whole.size()) {
      EXPECT_EQ(fields.recipientAddress.text, "ann@host");
    }
  }
}

// Each string carries its message number, so a field taken from the wrong record shows up as a
// mismatch.
std::vector<fixtures::ThreadMessage> ThreeMessages() {
  std::vector<fixtures::ThreadMessage> messages(3);
  for (int i = 0; i < 3; ++i) {
    messages[i].sent = {10 + i, 2, 1995};
    // The second message gets a received day of 0, which the walk must hand back as 0 and not
    // treat as damage.
    messages[i].received = {i == 1 ? 0 : 20 + i, 2, 1995};
    messages[i].authorName = "author" + std::to_string(i + 1);
    messages[i].authorAddress = "aaddr" + std::to_string(i + 1);
    messages[i].recipientName = "recip" + std::to_string(i + 1);
    messages[i].recipientAddress = "raddr" + std::to_string(i + 1);
    messages[i].text = "text of message " + std::to_string(i + 1);
  }
  return messages;
}

// The thread's own author name comes back as the second header and not as a located author name.
std::string ThreadBytes(const std::vector<fixtures::ThreadMessage>& messages) {
  fixtures::Message thread;
  thread.subject = "Thread subject";
  thread.authorName = "Whole thread";
  thread.sent = {1, 1, 1995};
  return fixtures::ThreadFileBytes(thread, messages);
}

TEST(ThreadRecords, WalkLocatesEveryMessageInOrder) {
  const std::vector<fixtures::ThreadMessage> messages = ThreeMessages();
  const std::string bytes = ThreadBytes(messages);
  MessageStream stream = StreamOver(bytes);
  cabinet::MessageFields header = cabinet::LocateMessageFields(stream);
  EXPECT_EQ(header.recordType, 3);
  EXPECT_EQ(header.subject, "Thread subject");
  EXPECT_EQ(header.secondHeader, "Whole thread");
  EXPECT_FALSE(header.authorName.located);
  EXPECT_FALSE(header.text.located);

  // This offset is the start of the first record. After that the walk relies only on next, so a
  // wrong record length would spoil each later comparison too.
  std::size_t at = cabinet::FirstThreadRecord(stream);
  for (const fixtures::ThreadMessage& expected : messages) {
    // Stops the test if the walk reaches the end before all expected messages were seen.
    ASSERT_LT(at, bytes.size());
    cabinet::ThreadRecordFields record = cabinet::LocateThreadRecord(stream, at);
    EXPECT_EQ(record.start, at);
    EXPECT_EQ(stream.Position(), record.next);
    EXPECT_EQ(record.sent.day, expected.sent.day);
    EXPECT_EQ(record.received.day, expected.received.day);
    EXPECT_EQ(record.authorName, expected.authorName);
    EXPECT_EQ(record.authorAddress, expected.authorAddress);
    EXPECT_EQ(record.recipientName, expected.recipientName);
    EXPECT_EQ(record.recipientAddress, expected.recipientAddress);
    EXPECT_TRUE(record.text.located);
    EXPECT_EQ(record.text.text, expected.text);
    at = record.next;
  }
  // The last record must end exactly at the file size, with no bytes left over.
  EXPECT_EQ(at, bytes.size());
}

TEST(ThreadRecords, ThreadEndingAfterBlockTwoHoldsNoMessages) {
  const std::string bytes = ThreadBytes({});
  MessageStream stream = StreamOver(bytes);
  // Returning the file size means that a loop running while the offset is below the size does no
  // steps for an empty thread.
  EXPECT_EQ(cabinet::FirstThreadRecord(stream), bytes.size());
}

TEST(ThreadRecords, DamagedRecordsReachTheEndOfTheFile) {
  const std::string bytes = ThreadBytes(ThreeMessages());
  MessageStream probe = StreamOver(bytes);
  // Taken from the undamaged bytes. It stays valid for the damaged copies because the replacement
  // has the same length and nothing before the record changes.
  const std::size_t first = cabinet::FirstThreadRecord(probe);
  // The word at the start of a record is replaced with -32767, 30, 0 or 32767. None can be a true
  // length here, so the record is expected to run to the end of the file without text, while its
  // names are still read.
  struct Case {
    const char* name;
    std::size_t offset;  // within the first record
    std::string value;
    bool textLocated;
  } cases[] = {
      {"negative_w", 0, Word(0x8001), false},
      {"w_below_the_fixed_fields", 0, Word(30), false},
      {"w_zero", 0, Word(0), false},
      {"w_beyond_the_end", 0, Word(0x7FFF), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string damaged = bytes;
    damaged.replace(first + c.offset, c.value.size(), c.value);
    MessageStream stream = StreamOver(damaged);
    cabinet::ThreadRecordFields record = cabinet::LocateThreadRecord(stream, first);
    EXPECT_EQ(record.next, damaged.size());
    EXPECT_EQ(record.text.located, c.textLocated);
    EXPECT_EQ(record.authorName, "author1");
  }
}

TEST(ThreadRecords, TextLengthNegativeOrBeyondTheEnd) {
  std::vector<fixtures::ThreadMessage> messages = ThreeMessages();
  // With one message left its text ends the file, so the two-byte text length can be found by
  // counting back from the end.
  messages.resize(1);
  const std::string bytes = ThreadBytes(messages);
  const std::size_t lengthAt = bytes.size() - messages[0].text.size() - 2;
  MessageStream probe = StreamOver(bytes);
  const std::size_t first = cabinet::FirstThreadRecord(probe);

  std::string negative = bytes;
  // FFFE reads as -2: no text is located, and the record reaches the end of the file.
  negative.replace(lengthAt, 2, Word(0xFFFE));
  MessageStream stream = StreamOver(negative);
  cabinet::ThreadRecordFields record = cabinet::LocateThreadRecord(stream, first);
  EXPECT_FALSE(record.text.located);
  EXPECT_EQ(record.next, negative.size());

  std::string beyond = bytes;
  // 0x7000 claims 28672 characters where 17 are present. Unlike a negative length, this gives the
  // text that is there.
  beyond.replace(lengthAt, 2, Word(0x7000));
  stream = StreamOver(beyond);
  record = cabinet::LocateThreadRecord(stream, first);
  EXPECT_EQ(record.text.text, messages[0].text);
  EXPECT_EQ(record.next, beyond.size());

  // The text itself is cut off too, so the file ends right after the zero length and next must
  // equal that end.
  std::string zero = bytes.substr(0, lengthAt) + Word(0);
  stream = StreamOver(zero);
  record = cabinet::LocateThreadRecord(stream, first);
  EXPECT_FALSE(record.text.located);
  EXPECT_EQ(record.next, zero.size());
}

TEST(ThreadRecords, EveryCutOfAThreadFileWalksForwardToItsEnd) {
  const std::string whole = ThreadBytes(ThreeMessages());
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    const std::string cut = whole.substr(0, length);
    MessageStream stream = StreamOver(cut);
    std::size_t at = cabinet::FirstThreadRecord(stream);
    int steps = 0;
    while (at < cut.size()) {
      cabinet::ThreadRecordFields record = cabinet::LocateThreadRecord(stream, at);
      // Each record must move the offset forward, or this loop would never end on a damaged file.
      ASSERT_GT(record.next, at);
      ASSERT_LE(record.next, cut.size());
      at = record.next;
      ++steps;
    }
    // A cut can shorten or drop records but must not create more than the three that were written.
    EXPECT_LE(steps, 3);
    if (length == whole.size()) {
      EXPECT_EQ(steps, 3);
    }
  }
}

TEST(MessageFileBuffer, ReadsWholeFilesAndIsReused) {
  // Type 5: its text runs to the end of the file.
  const std::string big = std::string("VIS000\0\0\0\x05", 10) + std::string(200000, 'b');
  const std::string small = "VIS000";
  const testsupport::ScratchDirectory scratch;
  const std::string path = scratch.Path("MESSAGE.VIS");
  cabinet::MessageFileBuffer buffer;
  // The large file comes first, so that the second load has to shrink the stream to 6 bytes and
  // show nothing left from the 200010 bytes before.
  for (const std::string* content : {&big, &small}) {
    ASSERT_TRUE(fixtures::WriteBytes(path, *content));
    ASSERT_FALSE(buffer.Load(path).Failed());
    MessageStream stream = buffer.Stream();
    EXPECT_EQ(std::string(stream.Data(), stream.Size()), *content);
  }
  // Removing the file first makes the same path, already loaded twice, report Gone instead of the
  // content held in the buffer.
  std::filesystem::remove(path);
  EXPECT_EQ(buffer.Load(path).kind, dosfs::ReadFailure::Kind::Gone) << "a missing file";
  EXPECT_EQ(buffer.Load(scratch.Root().string()).kind, dosfs::ReadFailure::Kind::NotRegularFile)
      << "a directory is not a file";
}

// A file is read as far as its layout needs: the head of a file without the signature, a type 6
// record up to the end of its text, the header strings of a type 4; all of the other types.
TEST(MessageFileBuffer, ReadsAsFarAsTheLayoutNeeds) {
  const testsupport::ScratchDirectory scratch;
  const std::string path = scratch.Path("MESSAGE.VIS");
  // Added after each case's bytes. It is long enough that reading too much, or stopping too early,
  // changes the size seen.
  const std::string tail(300000, 't');
  fixtures::Message typed;
  typed.subject = "s";
  typed.authorName = "a";
  typed.text = "the text";
  struct Case {
    std::string bytes;
    std::size_t kept;  // bytes read of bytes + tail
  };
  std::vector<Case> cases;
  const std::string notMessage(100000, 'n');
  cases.push_back({notMessage, dosfs::ReadRule::kHeadBytes});
  typed.recordType = 6;
  const std::string six = fixtures::MessageFileBytes(typed);
  // The type 6 record states its text length, so reading stops at the end of the text and leaves
  // out the whole tail.
  cases.push_back({six, six.size()});
  typed.recordType = 4;
  const std::string four = fixtures::MessageFileBytes(typed);
  // The limit for type 4 is the fixed figure 26 + 384 = 410, not the size of this message, whose
  // strings are much shorter; the rest is filled from the tail.
  cases.push_back({four, 26 + 3 * 128});
  for (int type : {1, 2, 5}) {
    typed.recordType = type;
    const std::string whole = fixtures::MessageFileBytes(typed);
    // For these types the tail counts as part of the file's content, so all of it has to be read.
    cases.push_back({whole, whole.size() + tail.size()});
  }
  cabinet::MessageFileBuffer buffer;
  for (const Case& c : cases) {
    ASSERT_TRUE(fixtures::WriteBytes(path, c.bytes + tail));
    ASSERT_FALSE(buffer.Load(path).Failed());
    EXPECT_EQ(buffer.Stream().Size(), c.kept) << c.bytes.substr(0, 10);
  }
}

// The key of a file's fields is handed its bytes in pieces of every size: the pieces must give
// the key of the bytes joined, whatever the cuts, and no change of one byte, of the length or
// of the order of 1 KiB blocks may keep a key.
TEST(ContentHasher, PiecesGiveTheKeyOfTheJoinedBytesAndEveryChangeAnother) {
  std::string bytes;
  // Without the i / 7 term the pattern would repeat after 256 bytes and the full 1 KiB blocks
  // would be alike, which would weaken the check on block order.
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>((i * 131 + i / 7) & 0xFF);
  const cabinet::ContentKey whole = cabinet::KeyOfContent(bytes);
  for (std::size_t piece : {1u, 7u, 63u, 64u, 65u, 1000u, 2999u}) {
    cabinet::ContentHasher hasher;
    // substr shortens the last piece by itself: with 2999 the pieces are 2999 bytes and 1 byte.
    for (std::size_t at = 0; at < bytes.size(); at += piece) hasher.Add(std::string_view(bytes).substr(at, piece));
    EXPECT_EQ(hasher.Key(), whole) << "pieces of " << piece;
  }
  cabinet::ContentHasher number;
  // A number must count as its eight bytes with the lowest first, so this one equals the bytes 01
  // to 08 in rising order.
  number.AddNumber(0x0807060504030201ull);
  EXPECT_EQ(number.Key(), cabinet::KeyOfContent("\x01\x02\x03\x04\x05\x06\x07\x08"));

  // Besides the whole, these are the empty content, one extra zero byte at the end, and the same
  // bytes with the first 1 KiB moved to the end.
  std::vector<cabinet::ContentKey> keys = {whole, cabinet::KeyOfContent(""), cabinet::KeyOfContent(bytes + '\0'),
                                           cabinet::KeyOfContent(bytes.substr(1024) + bytes.substr(0, 1024))};
  // Steps of 97 give 31 places, from 0 to 2910, each at a different offset within a 64-byte
  // stripe. With two bits at each place that makes 62 keys, 66 together with the four above.
  for (std::size_t at = 0; at < bytes.size(); at += 97) {
    for (int bit : {0, 7}) {
      std::string changed = bytes;
      changed[at] = static_cast<char>(changed[at] ^ (1 << bit));
      keys.push_back(cabinet::KeyOfContent(changed));
    }
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // No content, not even the empty one, may give the key of a default-constructed ContentKey.
    EXPECT_FALSE(keys[i] == cabinet::ContentKey{}) << i;
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(keys[i] == keys[j]) << i << " and " << j;
  }
}

// The key begins every Message-ID an export writes, so it is one function of the bytes on every
// build and processor: each vector path gives the portable code's key, from any offset, over
// lengths about a stripe (64 bytes) and a block (1 KiB), in pieces of any size too; and the keys
// are those the export has always given (taken from the build before the AVX2 path).
TEST(ContentHasher, EveryPathGivesTheKeyMessageIdsAlreadyHold) {
  std::string bytes(5000, '\0');
  std::uint64_t seed = 7;
  // The fixed seed gives the same bytes on each run. Unsigned overflow wraps by definition, and
  // the top eight bits are used because the low bits of such a generator repeat after short
  // periods.
  for (char& c : bytes) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    c = static_cast<char>(seed >> 56);
  }
  for (cabinet::HasherPath path : {cabinet::HasherPath::Sse2, cabinet::HasherPath::Avx2}) {
    // A path that is not available is passed over, so on such a machine the test says nothing
    // about it.
    if (!cabinet::HasHasherPath(path)) continue;
    for (std::size_t size : {0, 1, 63, 64, 65, 1023, 1024, 1025, 2048, 4999}) {
      for (std::size_t offset : {0, 1, 5}) {
        // At offset 5 only 4995 bytes remain for the size 4999. substr shortens the piece, and
        // both paths get the same one.
        const std::string_view piece = std::string_view(bytes).substr(offset, size);
        SCOPED_TRACE(std::to_string(size) + " bytes at " + std::to_string(offset) + ", path " +
                     std::to_string(static_cast<int>(path)));
        EXPECT_EQ(cabinet::KeyOfContentBy(path, piece), cabinet::KeyOfContentBy(cabinet::HasherPath::Portable, piece));
      }
    }
  }
  cabinet::ContentHasher pieces;
  // The steps run 1, 4, 13, 40, 121, 153 and so on. The + 1 keeps them between 1 and 211, so the
  // loop always advances and the cuts fall at irregular places about the stripes.
  for (std::size_t at = 0, step = 1; at < bytes.size(); at += step, step = step * 3 % 211 + 1)
    pieces.Add(std::string_view(bytes).substr(at, step));
  EXPECT_EQ(pieces.Key(), cabinet::KeyOfContentBy(cabinet::HasherPath::Portable, bytes));

  struct Known {
    std::size_t size;
    cabinet::ContentKey key;
  };
  std::string ramp;
  // The keys below belong to exactly these bytes, so changing this formula would invalidate all of
  // them except the one for size 0.
  for (int i = 0; i < 3000; ++i) ramp += static_cast<char>((i * 131 + i / 7) & 0xFF);
  // These are fixed values, not computed ones: they also catch a change that alters all paths
  // alike, which comparing one path with another cannot show. Each size takes that many bytes from
  // the start of the ramp.
  for (const Known& known : {Known{0, {0xcfda123b2863a32dull, 0xd4fd04e689a6c899ull}},
                             Known{5, {0x8c641ae96727c974ull, 0xf0ecb205138d9daeull}},
                             Known{64, {0x368c24d3604d80b6ull, 0xd7f64dee1f94e852ull}},
                             Known{1000, {0x19e333b14466daf2ull, 0x5d7706a8cfc67b9full}},
                             Known{1024, {0x7a4fff7e61b4353bull, 0xae3edf73c4222b7eull}},
                             Known{3000, {0xff0ec87653071fa9ull, 0x9908e9790b5e8c4dull}}}) {
    for (cabinet::HasherPath path : {cabinet::HasherPath::Fastest, cabinet::HasherPath::Portable}) {
      const cabinet::ContentKey key = cabinet::KeyOfContentBy(path, std::string_view(ramp).substr(0, known.size));
      EXPECT_TRUE(key == known.key) << known.size << " bytes, path " << static_cast<int>(path);
    }
  }
}

}  // namespace
