// Pieces of an Internet message (RFC 5322, RFC 2047) and of an mbox file (mboxrd) for the
// export's mbox and eml formats. All text is UTF-8 but the cabinet's text of AppendMboxBody.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// An unstructured header value: as it stands when it is printable ASCII, else RFC 2047
// encoded-words (UTF-8, base64), each at most 75 characters, folded with `lineEnd` and a blank.
// Appended to `out`, as every piece here.
void AppendHeaderText(std::string_view text, std::string_view lineEnd, std::string& out);

// "Name <address@domain>": the name as a phrase (an encoded-word when it is not ASCII, a
// quoted string when it holds specials), the address as a dot-atom or a quoted string. With
// no address the local part is "unknown"; with no name only "address@domain" is written.
void AppendMailbox(std::string_view name, std::string_view address, std::string_view domain, std::string_view lineEnd,
                   std::string& out);

// The address alone, as the mbox separator line takes it (no blanks): "address@domain".
void AppendSeparatorAddress(std::string_view address, std::string_view domain, std::string& out);

// Whether `domain` is a plain domain name: labels of letters, digits and hyphens, joined by dots.
bool IsDomainName(std::string_view domain);

// Appends the body for an mbox file made from `cabinetText`, a message text in Windows-1252:
// converted to UTF-8, every CR LF and every lone CR made LF, every line that begins with ">"s
// and "From " given one more ">" (mboxrd), ended by LF when it is not empty.
void AppendMboxBody(std::string_view cabinetText, std::string& out);

}  // namespace cli
