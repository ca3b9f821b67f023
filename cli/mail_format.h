// Pieces of an Internet message (RFC 5322, RFC 2047) and of an mbox file (mboxrd) for the
// export's mbox and eml formats. All text is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// An unstructured header value: as it stands when it is printable ASCII, else RFC 2047
// encoded-words (UTF-8, base64), each at most 75 characters, folded with `lineEnd` and a blank.
std::string HeaderText(std::string_view text, std::string_view lineEnd);

// "Name <address@domain>": the name as a phrase (an encoded-word when it is not ASCII, a
// quoted string when it holds specials), the address as a dot-atom or a quoted string. With
// no address the local part is "unknown"; with no name only "address@domain" is written.
std::string Mailbox(std::string_view name, std::string_view address, std::string_view domain,
                    std::string_view lineEnd);

// The address alone, as the mbox separator line takes it (no blanks): "address@domain".
std::string SeparatorAddress(std::string_view address, std::string_view domain);

// Whether `domain` is a plain domain name: labels of letters, digits and hyphens, joined by dots.
bool IsDomainName(std::string_view domain);

// The body for an mbox file: `text` (LF line ends), every line that begins with ">"s and
// "From " given one more ">" (mboxrd), ended by LF when it is not empty.
std::string MboxBody(std::string text);

}  // namespace cli
