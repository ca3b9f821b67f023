#include "cli/export/mail_headers.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "cabinet/windows1252.h"
#include "cli/export/mail_format.h"
#include "cli/message_record.h"
#include "platform/console/console.h"
#include "text/eight_bytes.h"
#include "text/text.h"

namespace cli {
namespace {

// A thread's message n replies to message n - 1; References names the first message and at
// most the nine before this one, which keeps it short in long threads.
constexpr long kReferencesKept = 10;

std::string_view FieldBytes(const cabinet::FieldText& field) {
  return field.located ? text::UpToZero(field.text) : std::string_view();
}

// A header string (up to its zero byte) in UTF-8: itself when it is ASCII (most are), else
// converted into `converted`.
std::string_view Utf8View(std::string_view text, std::string& converted) {
  if (text::AsciiLength(text) == text.size()) return text;
  converted = cabinet::Windows1252ToUtf8(text);
  return converted;
}

// "<", the 32 hex digits of the key of the file of `message` (its place and fields), and ".":
// how each of its Message-IDs begins.
struct IdStart {
  char text[34];
  std::string_view View() const { return {text, sizeof text}; }
};

// The 8 hex digits of `value`, most significant first, as the bytes of a little-endian word:
// each nibble spread to a byte of its own, then made a digit ("a" to "f" are 39 beyond "0" + 10).
std::uint64_t HexDigits(std::uint32_t value) {
  using text::kEachByte;
  std::uint64_t x = value;
  x = (x | x << 16) & 0x0000FFFF0000FFFF;
  x = (x | x << 8) & 0x00FF00FF00FF00FF;
  x = (x | x << 4) & 0x0F * kEachByte;
  x += '0' * kEachByte + ((x + 6 * kEachByte) >> 4 & kEachByte) * 39;
  return __builtin_bswap64(x);
}

IdStart IdStartOf(const search::FoundMessage& message) {
  IdStart start;
  start.text[0] = '<';
  char* at = start.text + 1;
  for (std::uint64_t half : {message.fileKey.high, message.fileKey.low}) {
    for (int shift : {32, 0}) {
      const std::uint64_t digits = HexDigits(static_cast<std::uint32_t>(half >> shift));
      std::memcpy(at, &digits, 8);
      at += 8;
    }
  }
  *at = '.';
  return start;
}

// The position in decimal.
struct Decimal {
  char digits[24];
  std::size_t size;
  explicit Decimal(long value)
      : size(static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits)) {}
  std::string_view View() const { return {digits, size}; }
};

// The lines of a message's Message-IDs, "<KEY.POSITION.quarrix@DOMAIN>", which differ only in
// their positions. An ID is 46 characters at the least, so no two share a folded line: each
// after the first has a line of its own, and a line is written in one room as HeaderBlock
// would fold it.
struct IdLines {
  // The line `start` ("NAME: ") with the ID of `first`, then those of `from` up to `to`.
  void Put(std::string_view start, long first, long from, long to) const {
    const std::size_t idRoom = idStart.View().size() + sizeof Decimal::digits + idEnd.size();
    char* at = out.Room(start.size() + idRoom + static_cast<std::size_t>(to - from) * (lineEnd.size() + 1 + idRoom) +
                        lineEnd.size());
    at = PutId(first, cli::Put(start, at));
    for (long position = from; position < to; ++position) {
      at = cli::Put(lineEnd, at);
      *at++ = ' ';
      at = PutId(position, at);
    }
    out.Wrote(cli::Put(lineEnd, at));
  }
  char* PutId(long position, char* at) const {
    return cli::Put(idEnd, cli::Put(Decimal(position).View(), cli::Put(idStart.View(), at)));
  }
  OutputBuffer& out;
  std::string_view lineEnd;
  const IdStart& idStart;
  std::string_view idEnd;
};

// The mail address of a stored address: itself when it is one already ("ann@example.com": a
// dot-atom, "@", a domain name), or a dot-atom at `domain` (most screen names); else a local part
// made from it (PutLocalPart) in `made`, at `domain`.
struct AddrSpec {
  std::string_view local;   // the whole address when `domain` is empty
  std::string_view domain;  // where "@" and the domain follow
  bool made = false;        // whether the local part had to be made
  std::size_t Size() const { return local.size() + (domain.empty() ? 0 : 1 + domain.size()); }
  char* Put(char* out) const {
    out = cli::Put(local, out);
    if (domain.empty()) return out;
    *out++ = '@';
    return cli::Put(domain, out);
  }
};

AddrSpec AddrSpecOf(std::string_view stored, std::string_view domain, std::string& made) {
  // A dot-atom holds no "@": what stands before the first one is the local part either way.
  const std::size_t at = stored.find('@');
  if (IsDotAtom(stored.substr(0, at))) {
    if (at == std::string_view::npos) return {stored, domain};
    if (IsDomainName(stored.substr(at + 1))) return {stored, {}};
  }
  const bool escaped = PutLocalPart(stored, made);
  return {made, domain, escaped};
}

// "Name <local@domain>", or "local@domain" without a name.
void PutMailbox(HeaderBlock& header, std::string_view name, const AddrSpec& address) {
  const std::string_view at = address.domain.empty() ? std::string_view() : std::string_view("@");
  if (name.empty()) return header.Piece(address.local, at, address.domain);
  header.Phrase(name);
  header.Piece(std::string_view("<"), address.local, at, address.domain, std::string_view(">"));
}

// The MIME lines and the blank line that ends the header block, by line end and encoding.
std::string_view MimeLines(std::string_view lineEnd, BodyEncoding encoding) {
  static constexpr std::string_view kLines[2][2] = {
      {"MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n",
       "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"},
      {"MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n",
       "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: "
       "quoted-printable\r\n\r\n"}};
  return kLines[lineEnd == "\r\n"][encoding == BodyEncoding::QuotedPrintable];
}

}  // namespace

MailHeaderWriter::MailHeaderWriter(std::string_view domain, search::DateOrder order)
    : idEnd_(".quarrix@" + std::string(domain) + ">"), domain_(domain), order_(order) {}

std::string MailHeaderWriter::MessageId(const search::FoundMessage& message) const {
  std::string id(IdStartOf(message).View());
  return id.append(Decimal(message.hit.position).View()).append(idEnd_);
}

void MailHeaderWriter::Write(const search::FoundMessage& message, std::string_view lineEnd, bool separator,
                             BodyEncoding encoding, OutputBuffer& out) const {
  const search::MessageTexts& texts = message.texts;
  // Each thread keeps its buffers from message to message.
  thread_local std::string converted, source;
  HeaderBlock header(out, lineEnd);
  // Addresses whose local part had to be written in an ASCII form keep their original in an
  // X-Quarrix-Address line each: "local@domain" and the original as encoded-words.
  thread_local std::string madeAuthor, madeRecipient;
  const AddrSpec author = AddrSpecOf(FieldBytes(texts.authorAddress), domain_, madeAuthor);
  const bool hasRecipient = texts.recipientName.located || texts.recipientAddress.located;
  const AddrSpec recipient = AddrSpecOf(FieldBytes(texts.recipientAddress), domain_, madeRecipient);

  const cabinet::MessageDate* const date = MailDateOf(message.hit);
  if (separator) {
    char* at = out.Room(author.Size() + kDateRoom + 7);
    at = Put("From ", at);
    at = author.Put(at);
    *at++ = ' ';
    at = PutMboxDate(date ? *date : cabinet::MessageDate{}, at);
    *at++ = '\n';
    out.Wrote(at);
  }
  header.Start("From");
  PutMailbox(header, Utf8View(FieldBytes(texts.authorName), converted), author);
  header.End();
  if (hasRecipient) {
    header.Start("To");
    PutMailbox(header, Utf8View(FieldBytes(texts.recipientName), converted), recipient);
    header.End();
  }
  header.Start("Subject");
  header.Text(Utf8View(text::UpToZero(message.hit.subject), converted));
  header.End();
  // A date and the shown date are printable ASCII with single blanks, short enough for one piece.
  if (date) {
    char when[kDateRoom];
    header.Start("Date");
    header.Piece(std::string_view(when, static_cast<std::size_t>(PutMailDate(*date, when) - when)));
    header.End();
  }
  char shown[search::kShownDateRoom];
  header.Start("X-Quarrix-Date");
  header.Piece(
      std::string_view(shown, static_cast<std::size_t>(search::PutShownDate(message.hit, order_, shown) - shown)));
  header.End();

  const long position = message.hit.position;
  const IdStart idStart = IdStartOf(message);
  const IdLines ids{out, lineEnd, idStart, idEnd_};
  ids.Put("Message-ID: ", position, position + 1, position + 1);
  if (message.recordType == cabinet::kThreadRecordType && position > 1) {
    ids.Put("In-Reply-To: ", position - 1, position, position);
    ids.Put("References: ", 1, position - kReferencesKept + 1 > 2 ? position - kReferencesKept + 1 : 2, position);
  }
  header.Start("X-Quarrix-Folder");
  header.Text(Utf8View(text::UpToZero(message.hit.folderName), converted));
  header.End();
  // "PATH POSITION". A plain path is ASCII, which every system's paths keep as they stand in
  // UTF-8 (the ANSI code pages of Windows included).
  header.Start("X-Quarrix-Source");
  std::string_view path = message.hit.path;
  if (text::AsciiLength(path) != path.size()) {
    source = console::ValidUtf8(console::PathToUtf8(std::string(path)));
    path = source;
  }
  header.Text(path, Decimal(position).View());
  header.End();
  for (const auto& [made, address, original] :
       {std::tuple{author.made, &author, &texts.authorAddress},
        std::tuple{recipient.made && hasRecipient, &recipient, &texts.recipientAddress}}) {
    if (!made) continue;
    header.Start("X-Quarrix-Address");
    header.Piece(address->local, std::string_view("@"), address->domain);
    header.EncodedWords(Utf8UpToZero(FieldBytes(*original)));
    header.End();
  }
  out.Append(MimeLines(lineEnd, encoding));
}

}  // namespace cli
