#include "cli/export/mail_headers.h"

#include <charconv>

#include "cli/export/mail_format.h"
#include "cli/message_record.h"
#include "platform/console/console.h"
#include "text/text.h"

namespace cli {
namespace {

// The Message-IDs of the messages of one file: "<KEY.POSITION" and `suffix`
// (".quarrix@DOMAIN>").
class MessageIds {
 public:
  MessageIds(const search::FoundMessage& message, std::string_view suffix) : suffix_(suffix) {
    PutFileKey(message.folder.reference, FileNameOf(message.hit.path), key_);
  }

  // The most bytes of an id.
  std::size_t Room() const { return kFileKeyLength + suffix_.size() + 24; }

  char* Put(long position, char* out) const {
    *out++ = '<';
    out = cli::Put(std::string_view(key_, kFileKeyLength), out);
    *out++ = '.';
    out = std::to_chars(out, out + 20, position).ptr;
    return cli::Put(suffix_, out);
  }

  std::string Of(long position) const {
    std::string id(Room(), '\0');
    id.resize(static_cast<std::size_t>(Put(position, id.data()) - id.data()));
    return id;
  }

 private:
  char key_[kFileKeyLength];
  const std::string_view suffix_;
};

// A header string in UTF-8 up to its zero byte: itself when it is ASCII (most are), else
// converted into `converted`.
std::string_view Utf8View(std::string_view cabinetText, std::string& converted) {
  const std::string_view shown = text::UpToZero(cabinetText);
  if (text::AsciiLength(shown) == shown.size()) return shown;
  converted = Utf8UpToZero(shown);
  return converted;
}

std::string_view Utf8View(const cabinet::FieldText& field, std::string& converted) {
  return field.located ? Utf8View(field.text, converted) : std::string_view();
}

// Writes one header line: `name`, what `value` writes at the place it is given (at most `room`
// bytes) and `lineEnd`.
template <typename Value>
void PutHeader(OutputBuffer& out, std::string_view name, std::size_t room, std::string_view lineEnd,
               const Value& value) {
  char* const place = out.Room(name.size() + room + lineEnd.size());
  out.Wrote(PutLineEnd(lineEnd, value(Put(name, place))));
}

// A thread's message n replies to message n - 1; References names the first message and at
// most the nine before this one, which keeps it short in long threads.
constexpr long kReferencesKept = 10;

std::string MimeLines(std::string_view lineEnd) {
  std::string lines;
  for (std::string_view line :
       {"MIME-Version: 1.0", "Content-Type: text/plain; charset=utf-8", "Content-Transfer-Encoding: 8bit", ""})
    lines.append(line).append(lineEnd);
  return lines;
}

}  // namespace

MailHeaderWriter::MailHeaderWriter(std::string_view domain)
    : domain_(domain), idSuffix_(".quarrix@" + domain_ + ">"), mimeLines_{MimeLines("\n"), MimeLines("\r\n")} {}

std::string MailHeaderWriter::MessageId(const search::FoundMessage& message) const {
  return MessageIds(message, idSuffix_).Of(message.hit.position);
}

void MailHeaderWriter::Write(const search::FoundMessage& message, std::string_view lineEnd, bool separator,
                             OutputBuffer& out) const {
  const search::MessageTexts& texts = message.texts;
  const std::string_view domain = domain_;
  std::string nameText, addressText, converted;  // strings that are not ASCII, in UTF-8
  std::string_view name = Utf8View(texts.authorName, nameText);
  std::string_view address = Utf8View(texts.authorAddress, addressText);
  const cabinet::MessageDate& date = search::DateOf(message.hit);
  if (separator) {
    PutHeader(out, "From ", SeparatorAddressRoom(address.size(), domain.size()) + 1 + kDateRoom, "\n", [&](char* at) {
      at = PutSeparatorAddress(address, domain, at);
      *at++ = ' ';
      return PutMboxDate(date, at);
    });
  }
  const auto mailbox = [&](char* at) { return PutMailbox(name, address, domain, lineEnd, at); };
  PutHeader(out, "From: ", MailboxRoom(name.size(), address.size(), domain.size()), lineEnd, mailbox);
  if (texts.recipientName.located || texts.recipientAddress.located) {
    name = Utf8View(texts.recipientName, nameText);
    address = Utf8View(texts.recipientAddress, addressText);
    PutHeader(out, "To: ", MailboxRoom(name.size(), address.size(), domain.size()), lineEnd, mailbox);
  }
  const auto text = [&](std::string_view value) {
    return [value, lineEnd](char* at) { return PutHeaderText(value, lineEnd, at); };
  };
  const std::string_view subject = Utf8View(message.hit.subject, converted);
  PutHeader(out, "Subject: ", HeaderTextRoom(subject.size()), lineEnd, text(subject));
  if (search::IsCalendarDate(date))
    PutHeader(out, "Date: ", kDateRoom, lineEnd, [&date](char* at) { return PutMailDate(date, at); });
  const long position = message.hit.position;
  const MessageIds ids(message, idSuffix_);
  const auto id = [&ids](long of) { return [&ids, of](char* at) { return ids.Put(of, at); }; };
  PutHeader(out, "Message-ID: ", ids.Room(), lineEnd, id(position));
  if (message.recordType == cabinet::kThreadRecordType && position > 1) {
    PutHeader(out, "In-Reply-To: ", ids.Room(), lineEnd, id(position - 1));
    PutHeader(out, "References: ", kReferencesKept * (ids.Room() + lineEnd.size() + 1), lineEnd, [&](char* at) {
      at = ids.Put(1, at);
      for (long earlier = position - kReferencesKept + 1 > 2 ? position - kReferencesKept + 1 : 2; earlier < position;
           ++earlier) {
        at = PutLineEnd(lineEnd, at);
        *at++ = ' ';
        at = ids.Put(earlier, at);
      }
      return at;
    });
  }
  const std::string_view folder = Utf8View(message.hit.folderName, converted);
  PutHeader(out, "X-Quarrix-Folder: ", HeaderTextRoom(folder.size()), lineEnd, text(folder));
  // "PATH POSITION"; the position adds nothing that would need encoding. A plain path is ASCII,
  // which every system's paths keep as they stand in UTF-8 (the ANSI code pages of Windows
  // included).
  const std::string_view path = message.hit.path;
  if (IsPlainHeaderText(path)) {
    PutHeader(out, "X-Quarrix-Source: ", path.size() + 24, lineEnd, [&](char* at) {
      at = Put(path, at);
      *at++ = ' ';
      return std::to_chars(at, at + 20, position).ptr;
    });
  } else {
    const std::string source =
        console::ValidUtf8(console::PathToUtf8(std::string(path))) + " " + std::to_string(position);
    PutHeader(out, "X-Quarrix-Source: ", HeaderTextRoom(source.size()), lineEnd, text(source));
  }
  out.Append(lineEnd.size() == 1 ? mimeLines_[0] : mimeLines_[1]);
}

}  // namespace cli
