// Reading one message for the Message Detail dialog: the message at a position of a message
// file, its header fields, its raw text and its neighbours in a thread file; and the texts the
// dialog shows for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cabinet/message_file.h"

namespace viewer {

inline constexpr std::size_t kSubjectLength = 89;

struct MessageView {
  std::int16_t position = 0;      // as asked: 0 the file's single message, n >= 1 a thread message
  std::int16_t nextPosition = 0;  // 0: no next message in this file
  std::int16_t prevPosition = 0;  // 0: no previous message (a thread's first message is 1)
  int messageCount = 0;           // messages of a thread file; 0 for position 0
  // The header strings end at their first zero byte, as zero-terminated strings do.
  std::string subject;    // cut to kSubjectLength; a thread message carries the thread's
  std::string recipient;  // name and address, see TwoLineField
  std::string author;
  std::string recipientName;  // the four strings that make those two fields
  std::string recipientAddress;
  std::string authorName;
  std::string authorAddress;
  std::string messageId;
  cabinet::MessageDate sent;
  cabinet::MessageDate received;  // day 0: not received
  std::string text;               // the raw bytes of the message text; empty when it has none
};

enum class ReadMessageError {
  None,
  CannotOpen,      // the file cannot be read (not there, refused, not a regular file, a read failed)
  NotMessageFile,  // it does not begin with the message signature
  NoSuchMessage,   // the position names no message record of the file
};

// Reads the message at `position` of the message file at `path` into `view`. Position 0 takes
// the file as one message; position n >= 1 walks a thread file's records from the first to
// the n-th. Position 1 of a thread file without messages is the thread itself (the row of a
// search of subjects alone): its subject and header dates, no text, no neighbours, a
// messageCount of 0. On an error `view` holds nothing of the file and its neighbours are 0.
// `failure` (when given) gets why the file could not be read; a file larger than a message file
// can be is read up to that size (cabinet::kMessageFileRule) and read from, with the failure
// TooLarge.
ReadMessageError ReadMessage(const std::string& path, std::int16_t position, MessageView& view,
                             dosfs::ReadFailure* failure = nullptr);

// "Name\r\nAddress": name and address on the two lines of a header field; only the name when
// there is no address.
std::string TwoLineField(const std::string& name, const std::string& address);

// "%02d/%02d/%d": day/month/year when `european`, else month/day/year; the year is the stored
// byte plus 1970.
std::string DateText(const cabinet::MessageDate& date, bool european);

// The date field of the dialog and its label: the receipt date under "Receipt Date:", or for a
// message that was not received its sent date under "Sent Date:". The text is empty when that
// date is absent too.
struct ShownDate {
  const char* label;
  std::string text;
};
ShownDate ShownDateOf(const MessageView& view, bool european);

// Where the message stands in its file: "Message n of m" in a thread file, "Single message"
// for a file's only message, "No messages" for a thread file that holds none.
std::string PlaceText(const MessageView& view);

// "Message Detail - <subject>", or "Message Detail" when the subject is empty.
std::string DialogCaption(const MessageView& view);

}  // namespace viewer
