/*
 * Writes fixture files into a scratch directory, has ReadMessage fill a MessageView from a path
 * and a position, and compares the view with the expected fields, dates and neighbours. Position 0
 * stands for the file as a whole, and positions from 1 count the records of a thread file. The
 * text helpers PlaceText, ShownDateOf and DialogCaption work on a view already filled, so those
 * tests assert the read first and stop if it fails. The last two tests call the date and two-line
 * helpers directly, without a file.
 */
#include "viewer/message_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/core/test_support.h"
#include "tools/cabinet_writer.h"

namespace {

class MessageReaderTest : public ::testing::Test {
 protected:
  // The file name matters: the thread tests expect it back inside messageId, as in "THREAD01.VIS
  // #2".
  std::string WriteThread() { return scratch_.Write("THREAD01.VIS", testsupport::ClubNewsThreadBytes()); }

  testsupport::ScratchDirectory scratch_;
};

// What the view must hold for one record type; an empty string means the field stays empty
// although the read succeeds.
struct SingleCase {
  int recordType;
  const char* author;
  const char* recipient;
  const char* text;
};

class SingleMessageTest : public MessageReaderTest, public ::testing::WithParamInterface<SingleCase> {};

TEST_P(SingleMessageTest, TakesTheFieldsItsRecordTypeCarries) {
  const fixtures::Message message = testsupport::FiguresMessage(GetParam().recordType);
  const std::string path = scratch_.Write("MSG00042.VIS", fixtures::MessageFileBytes(message));

  viewer::MessageView view;
  ASSERT_EQ(viewer::ReadMessage(path, 0, view), viewer::ReadMessageError::None);
  EXPECT_EQ(view.subject, "Quarterly figures");
  EXPECT_EQ(view.author, GetParam().author);
  EXPECT_EQ(view.recipient, GetParam().recipient);
  EXPECT_EQ(view.text, GetParam().text);
  EXPECT_EQ(view.messageId, "MSG00042.VIS");
  // The true flag puts the day first, so this is 4 March 1996, not 3 April.
  EXPECT_EQ(viewer::DateText(view.sent, true), "04/03/1996");
  EXPECT_EQ(viewer::DateText(view.received, true), "05/03/1996");
  // A message file on its own has no neighbours, and 0 is the value for "none".
  EXPECT_EQ(view.position, 0);
  EXPECT_EQ(view.nextPosition, 0);
  EXPECT_EQ(view.prevPosition, 0);
  EXPECT_EQ(viewer::PlaceText(view), "Single message");
}

// Types 1 and 2 fill all three fields, 5 and 6 leave out the recipient, and 4 and 9 show none of
// them. Even then the read returns None and the subject and dates are still expected. The lambda
// builds the test name from the type, such as "Type5", so the types listed must stay distinct.
INSTANTIATE_TEST_SUITE_P(
    RecordTypes, SingleMessageTest,
    ::testing::Values(SingleCase{1, "Bo Ray\r\nbo@host", "Ann Lee\r\nann@host", "Line one\r\nline @btwo\n"},
                      SingleCase{2, "Bo Ray\r\nbo@host", "Ann Lee\r\nann@host", "Line one\r\nline @btwo\n"},
                      SingleCase{4, "", "", ""}, SingleCase{5, "Bo Ray\r\nbo@host", "", "Line one\r\nline @btwo\n"},
                      SingleCase{6, "Bo Ray\r\nbo@host", "", "Line one\r\nline @btwo\n"}, SingleCase{9, "", "", ""}),
    [](const ::testing::TestParamInfo<SingleCase>& info) { return "Type" + std::to_string(info.param.recordType); });

TEST_F(MessageReaderTest, TheSubjectIsCutTo89Characters) {
  fixtures::Message message;
  // Eleven characters over the limit: the read must still succeed and keep the first 89.
  message.subject = std::string(100, 's');
  viewer::MessageView view;
  ASSERT_EQ(viewer::ReadMessage(scratch_.Write("LONG.VIS", fixtures::MessageFileBytes(message)), 0, view),
            viewer::ReadMessageError::None);
  EXPECT_EQ(view.subject, std::string(89, 's'));
}

// A position in the three-message thread with the positions expected on either side of it; 0 means
// there is no message on that side.
struct ThreadCase {
  int position;
  int next;
  int prev;
};

class ThreadMessageTest : public MessageReaderTest, public ::testing::WithParamInterface<ThreadCase> {};

TEST_P(ThreadMessageTest, TakesTheNthRecordAndItsNeighbours) {
  const int n = GetParam().position;
  viewer::MessageView view;
  ASSERT_EQ(viewer::ReadMessage(WriteThread(), static_cast<std::int16_t>(n), view), viewer::ReadMessageError::None);
  const std::string number = std::to_string(n);
  EXPECT_EQ(view.subject, "Club news");
  EXPECT_EQ(view.author, "Author " + number + "\r\nauthor" + number + "@host");
  EXPECT_EQ(view.recipient, "Reader " + number + "\r\nreader" + number + "@host");
  EXPECT_EQ(view.text, "Text of message " + number + "\n");
  EXPECT_EQ(view.messageId, "THREAD01.VIS #" + number);
  // Record n of the fixture is sent on day n, so a date taken from the wrong record would show
  // here.
  EXPECT_EQ(view.sent.day, n);
  EXPECT_EQ(view.nextPosition, GetParam().next);
  EXPECT_EQ(view.prevPosition, GetParam().prev);
  EXPECT_EQ(viewer::PlaceText(view), "Message " + number + " of 3");
}

// The neighbours do not wrap round: message 1 has nothing before it and message 3 nothing after
// it.
INSTANTIATE_TEST_SUITE_P(Positions, ThreadMessageTest,
                         ::testing::Values(ThreadCase{1, 2, 0}, ThreadCase{2, 3, 1}, ThreadCase{3, 0, 2}),
                         [](const ::testing::TestParamInfo<ThreadCase>& info) {
                           return "Message" + std::to_string(info.param.position);
                         });

TEST_F(MessageReaderTest, ThreadMessagesShowTheirOwnDateAndLabel) {
  const std::string path = WriteThread();
  viewer::MessageView view;
  ASSERT_EQ(viewer::ReadMessage(path, 1, view), viewer::ReadMessageError::None);
  viewer::ShownDate received = viewer::ShownDateOf(view, true);
  // The label is a C string, so STREQ compares the characters; EQ would compare pointers.
  EXPECT_STREQ(received.label, "Receipt Date:");
  EXPECT_EQ(received.text, "11/02/1996");
  EXPECT_EQ(viewer::ShownDateOf(view, false).text, "02/11/1996");
  // The same view is filled a second time, so the label and date must come from record 2 with
  // nothing kept from record 1.
  ASSERT_EQ(viewer::ReadMessage(path, 2, view), viewer::ReadMessageError::None);
  viewer::ShownDate sent = viewer::ShownDateOf(view, true);
  EXPECT_STREQ(sent.label, "Sent Date:");
  EXPECT_EQ(sent.text, "02/02/1996");
}

TEST_F(MessageReaderTest, PositionZeroOfAThreadFileIsTheFileAsAWhole) {
  viewer::MessageView view;
  ASSERT_EQ(viewer::ReadMessage(WriteThread(), 0, view), viewer::ReadMessageError::None);
  EXPECT_EQ(view.subject, "Club news");
  EXPECT_EQ(view.author, "");
  EXPECT_EQ(view.text, "");
  // The whole-file view does not lead on to message 1, although the thread has three.
  EXPECT_EQ(view.nextPosition, 0);
  EXPECT_EQ(view.prevPosition, 0);
}

TEST_F(MessageReaderTest, PositionsWithoutARecordAreNoSuchMessage) {
  const std::string thread = WriteThread();
  const std::string single = scratch_.Write("SINGLE.VIS", fixtures::MessageFileBytes(fixtures::Message{}));
  const std::string empty = scratch_.Write("EMPTY.VIS", fixtures::ThreadFileBytes(fixtures::Message{}, {}));
  struct Case {
    std::string path;
    std::int16_t position;
  };
  // One past the last of three records, a negative position, a position in a file that holds a
  // single message, and position 2 of an empty thread. Position 1 of an empty thread is left out
  // because it succeeds, as the next test shows.
  for (const Case& c : {Case{thread, 4}, Case{thread, -1}, Case{single, 1}, Case{empty, 2}}) {
    viewer::MessageView view;
    // A leftover value, so that the 0 expected below proves that a failed read clears it.
    view.nextPosition = 5;
    EXPECT_EQ(viewer::ReadMessage(c.path, c.position, view), viewer::ReadMessageError::NoSuchMessage)
        << c.path << " " << c.position;
    EXPECT_EQ(view.nextPosition, 0);
    EXPECT_EQ(view.prevPosition, 0);
  }
}

// A search of subjects alone lists a thread file as a whole at position 1, also when it ends
// right after block 2: the thread itself is shown.
TEST_F(MessageReaderTest, PositionOneOfAThreadWithoutMessagesIsTheThread) {
  fixtures::Message thread;
  thread.subject = "Quiet thread";
  // Set so that the empty author expected below shows that the name stored for the thread itself
  // is not passed on.
  thread.authorName = "Whole thread";
  thread.sent = {7, 8, 1996};
  thread.received = {9, 8, 1996};
  viewer::MessageView view;
  ASSERT_EQ(viewer::ReadMessage(scratch_.Write("EMPTY.VIS", fixtures::ThreadFileBytes(thread, {})), 1, view),
            viewer::ReadMessageError::None);
  EXPECT_EQ(view.subject, "Quiet thread");
  EXPECT_EQ(viewer::DialogCaption(view), "Message Detail - Quiet thread");
  EXPECT_EQ(viewer::DateText(view.sent, true), "07/08/1996");
  EXPECT_EQ(viewer::ShownDateOf(view, true).text, "09/08/1996");
  EXPECT_EQ(view.author, "");
  EXPECT_EQ(view.recipient, "");
  EXPECT_EQ(view.text, "");
  // No " #1" follows the name, since the view shows the thread and not a record in it.
  EXPECT_EQ(view.messageId, "EMPTY.VIS");
  EXPECT_EQ(view.nextPosition, 0);
  EXPECT_EQ(view.prevPosition, 0);
  EXPECT_EQ(viewer::PlaceText(view), "No messages");
}

// Every header string ends at its first zero byte, as the result list and the dialog's controls
// show it, in a single message and in a thread message alike.
TEST_F(MessageReaderTest, HeaderStringsEndAtTheirFirstZeroByte) {
  // The length is needed: built from the literal alone, the string would end at its leading zero
  // and be empty.
  const std::string zero("\0tail", 5);
  // Pointers to members let one loop body spoil the same field in both file kinds and check the
  // view field it ends up in.
  struct Case {
    const char* field;
    std::string fixtures::Message::*single;
    std::string fixtures::ThreadMessage::*inThread;
    std::string viewer::MessageView::*shown;
    const char* expected;
  } cases[] = {
      {"author name", &fixtures::Message::authorName, &fixtures::ThreadMessage::authorName,
       &viewer::MessageView::author, "Bo\r\nbo@host"},
      {"author address", &fixtures::Message::authorAddress, &fixtures::ThreadMessage::authorAddress,
       &viewer::MessageView::author, "Bo Ray\r\nbo"},
      {"recipient name", &fixtures::Message::recipientName, &fixtures::ThreadMessage::recipientName,
       &viewer::MessageView::recipient, "Ann\r\nann@host"},
      {"recipient address", &fixtures::Message::recipientAddress, &fixtures::ThreadMessage::recipientAddress,
       &viewer::MessageView::recipient, "Ann Lee\r\nann"},
  };
  for (const Case& c : cases) {
    fixtures::Message message = testsupport::FiguresMessage(1);
    std::string& single = message.*c.single;
    // The zero goes in before the first space or @, so "Bo Ray" becomes "Bo", zero, "tail Ray" and
    // must be shown as "Bo". The other half of the two-line field stays whole, which shows that
    // the cut does not reach past its own string.
    single.insert(single.find_first_of(" @"), zero);
    // "Quarterly" is nine characters long, so the subject must end just before " figures".
    message.subject.insert(9, zero);
    fixtures::Message thread = message;
    thread.recordType = 3;
    fixtures::ThreadMessage record;
    // A thread message takes its names and addresses from its record, so the spoilt strings are
    // copied there; the subject comes from the thread.
    record.authorName = message.authorName;
    record.authorAddress = message.authorAddress;
    record.recipientName = message.recipientName;
    record.recipientAddress = message.recipientAddress;
    viewer::MessageView view;
    ASSERT_EQ(viewer::ReadMessage(scratch_.Write("SINGLE.VIS", fixtures::MessageFileBytes(message)), 0, view),
              viewer::ReadMessageError::None);
    EXPECT_EQ(view.subject, "Quarterly") << c.field;
    EXPECT_EQ(view.*c.shown, c.expected) << c.field;
    ASSERT_EQ(viewer::ReadMessage(scratch_.Write("THREAD.VIS", fixtures::ThreadFileBytes(thread, {record})), 1, view),
              viewer::ReadMessageError::None);
    EXPECT_EQ(view.subject, "Quarterly") << c.field;
    EXPECT_EQ(view.*c.shown, c.expected) << c.field << " in a thread";
  }
}

// A file that cannot be opened and one that opens but holds no message give different errors.
TEST_F(MessageReaderTest, MissingAndForeignFilesAreErrors) {
  viewer::MessageView view;
  EXPECT_EQ(viewer::ReadMessage(scratch_.Path("NOFILE.VIS"), 0, view), viewer::ReadMessageError::CannotOpen);
  EXPECT_EQ(viewer::ReadMessage(scratch_.Write("NOTES.TXT", "vis000 lower case"), 0, view),
            viewer::ReadMessageError::NotMessageFile);
}

TEST(DateTextTest, WritesBothOrders) {
  cabinet::MessageDate date;
  date.day = 5;
  date.month = 3;
  // The year is not stored in full: 26 is written as 1996, which is 1970 more.
  date.year = 26;
  EXPECT_EQ(viewer::DateText(date, true), "05/03/1996");
  EXPECT_EQ(viewer::DateText(date, false), "03/05/1996");
}

// The line break is added only when there is an address, so a name alone has no empty second line.
TEST(TwoLineFieldTest, PutsTheAddressOnTheSecondLine) {
  EXPECT_EQ(viewer::TwoLineField("Ann", "ann@host"), "Ann\r\nann@host");
  EXPECT_EQ(viewer::TwoLineField("Ann", ""), "Ann");
  EXPECT_EQ(viewer::TwoLineField("", ""), "");
}

}  // namespace
