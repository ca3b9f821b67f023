#include "viewer/message_reader.h"

#include <limits>
#include <string_view>
#include <utility>

#include "platform/dosfs/dosfs.h"
#include "search/hit_row.h"
#include "text/text.h"

namespace viewer {
namespace {

std::string Text(const cabinet::FieldText& field) { return field.located ? std::string(field.text) : std::string(); }

// A header string as the dialog's controls, the result list and the dump hold it: a
// zero-terminated string, so a zero byte ends it.
std::string HeaderString(std::string_view text) { return std::string(text::UpToZero(text)); }

std::string HeaderString(const cabinet::FieldText& field) {
  return field.located ? HeaderString(field.text) : std::string();
}

// The file's own name, the identifier a message is shown with: the file name alone for the
// single message of a file, "NAME #n" for the n-th message of a thread file. The format holds
// no identifier of its own.
std::string MessageIdentifier(const std::string& path, std::int16_t position) {
  const std::size_t separator = path.find_last_of(std::string("/") + dosfs::kSeparator);
  std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  if (position > 0) name += " #" + std::to_string(position);
  return name;
}

// The header and text of a whole file or of one thread record: both layouts locate the same
// fields under the same names.
template <typename LocatedFields>
void TakeFields(const LocatedFields& fields, MessageView& view) {
  view.sent = fields.sent;
  view.received = fields.received;
  view.authorName = HeaderString(fields.authorName);
  view.authorAddress = HeaderString(fields.authorAddress);
  view.recipientName = HeaderString(fields.recipientName);
  view.recipientAddress = HeaderString(fields.recipientAddress);
  view.text = Text(fields.text);
}

bool ReadThreadMessage(cabinet::MessageStream& stream, std::int16_t position, MessageView& view) {
  std::size_t at = cabinet::FirstThreadRecord(stream);
  int number = 0;
  cabinet::ThreadRecordFields wanted;
  // Walk the whole file: the records up to the n-th give the message, the rest the count.
  while (at < stream.Size()) {
    cabinet::ThreadRecordFields record = cabinet::LocateThreadRecord(stream, at);
    if (++number == position) wanted = record;
    at = record.next;
  }
  view.messageCount = number;
  if (number < position) return false;
  TakeFields(wanted, view);
  // A position is 16 bits wide: beyond 32767 there is no next message to step to.
  if (position < number && position < std::numeric_limits<std::int16_t>::max())
    view.nextPosition = static_cast<std::int16_t>(position + 1);
  view.prevPosition = static_cast<std::int16_t>(position - 1);
  return true;
}

}  // namespace

ReadMessageError ReadMessage(const std::string& path, std::int16_t position, MessageView& view,
                             dosfs::ReadFailure* failure) {
  view = MessageView();
  view.position = position;
  cabinet::MessageFileBuffer buffer;
  const dosfs::ReadFailure loaded = buffer.Load(dosfs::NativePath(path));
  if (failure) *failure = loaded;
  if (loaded.Failed() && loaded.kind != dosfs::ReadFailure::Kind::TooLarge) return ReadMessageError::CannotOpen;
  cabinet::MessageStream stream = buffer.Stream();
  if (!cabinet::RecognizeMessageFile(stream)) return ReadMessageError::NotMessageFile;

  cabinet::MessageFields fields = cabinet::LocateMessageFields(stream);
  MessageView read;
  read.position = position;
  read.subject = HeaderString(fields.subject).substr(0, kSubjectLength);
  read.messageId = MessageIdentifier(path, position);
  if (position == 0) {
    TakeFields(fields, read);
  } else if (position < 0 || fields.recordType != cabinet::kThreadRecordType) {
    return ReadMessageError::NoSuchMessage;
  } else if (!ReadThreadMessage(stream, position, read)) {
    // A search of subjects alone lists a thread file as a whole at position 1, also one that
    // holds no message: it shows as the thread, with its subject and dates and no text.
    if (position != 1 || read.messageCount != 0) return ReadMessageError::NoSuchMessage;
    read.sent = fields.sent;
    read.received = fields.received;
    read.messageId = MessageIdentifier(path, 0);
  }
  read.author = TwoLineField(read.authorName, read.authorAddress);
  read.recipient = TwoLineField(read.recipientName, read.recipientAddress);
  view = std::move(read);
  return ReadMessageError::None;
}

std::string TwoLineField(const std::string& name, const std::string& address) {
  return address.empty() ? name : name + "\r\n" + address;
}

std::string DateText(const cabinet::MessageDate& date, bool european) {
  return search::FormatDate(date, european ? search::DateOrder::European : search::DateOrder::American);
}

ShownDate ShownDateOf(const MessageView& view, bool european) {
  if (view.received.Present()) return {"Receipt Date:", DateText(view.received, european)};
  return {"Sent Date:", view.sent.Present() ? DateText(view.sent, european) : std::string()};
}

std::string PlaceText(const MessageView& view) {
  if (view.position == 0) return "Single message";
  if (view.messageCount == 0) return "No messages";
  return "Message " + std::to_string(view.position) + " of " + std::to_string(view.messageCount);
}

std::string DialogCaption(const MessageView& view) {
  return view.subject.empty() ? std::string("Message Detail") : "Message Detail - " + view.subject;
}

}  // namespace viewer
