// Pieces of an Internet message (RFC 5322, RFC 2047) and of an mbox file (mboxrd) for the
// export's mbox and eml formats. All text is UTF-8 but the cabinet's text of AppendMboxBody.
// Each Put function writes at `out`, which has room for as many bytes as its Room function says,
// and returns the end of what it wrote.
#pragma once

#include <cstddef>
#include <string_view>

#include "cli/output_buffer.h"

namespace cli {

// `lineEnd`, LF or CR LF: the two line ends of header lines.
inline char* PutLineEnd(std::string_view lineEnd, char* out) {
  if (lineEnd.size() == 2) *out++ = lineEnd.front();
  *out++ = lineEnd.back();
  return out;
}

// Whether PutHeaderText writes `text` as it stands: printable ASCII holding no "=?".
bool IsPlainHeaderText(std::string_view text);

// The most bytes PutHeaderText writes for a text of `bytes` bytes, with a line end of at most
// two bytes.
constexpr std::size_t HeaderTextRoom(std::size_t bytes) { return 2 * bytes + 80; }
// An unstructured header value: as it stands when it is plain, else RFC 2047 encoded-words
// (UTF-8, base64), each at most 75 characters, folded with `lineEnd` and a blank.
char* PutHeaderText(std::string_view text, std::string_view lineEnd, char* out);

constexpr std::size_t MailboxRoom(std::size_t name, std::size_t address, std::size_t domain) {
  return HeaderTextRoom(name) + 2 * address + domain + 16;
}
// "Name <address@domain>": the name as a phrase (an encoded-word when it is not ASCII, a
// quoted string when it holds specials), the address as a dot-atom or a quoted string. With
// no address the local part is "unknown"; with no name only "address@domain" is written.
char* PutMailbox(std::string_view name, std::string_view address, std::string_view domain, std::string_view lineEnd,
                 char* out);

constexpr std::size_t SeparatorAddressRoom(std::size_t address, std::size_t domain) { return address + domain + 8; }
// The address alone, as the mbox separator line takes it (no blanks): "address@domain".
char* PutSeparatorAddress(std::string_view address, std::string_view domain, char* out);

// Whether `domain` is a plain domain name: labels of letters, digits and hyphens, joined by dots.
bool IsDomainName(std::string_view domain);

// Appends the body for an mbox file made from `cabinetText`, a message text in Windows-1252, up
// to its first zero byte: converted to UTF-8, every CR LF and every lone CR made LF, every line
// that begins with ">"s and "From " given one more ">" (mboxrd), ended by LF when it is not
// empty.
void AppendMboxBody(std::string_view cabinetText, OutputBuffer& out);

}  // namespace cli
