/*
 * Builds header values, mailboxes and mbox bodies by appending to a string the caller owns. Header
 * text and display names take the plainest form that can carry them: as they stand, quoted (names
 * only), or as base64 encoded-words. Addresses go through a separate path that chooses between a
 * dot-atom and a quoted string. The body converter shares none of these helpers and works through
 * a fixed local buffer.
 */
#include "cli/mail_format.h"

#include <cstdint>
#include <cstring>

#include "cabinet/windows1252.h"

namespace cli {
namespace {

bool IsPrintableAscii(std::string_view text) {
  for (char c : text) {
    // Where char is signed, as on x86, bytes above 0x7F are negative and fail the first test.
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// RFC 5322 atext.
bool IsAtomCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr;
}

bool IsDotAtom(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Reading one past a dot stays in range because a trailing dot was refused above. "a.b"
    // passes, "a..b" does not.
    if (text[i] == '.' ? text[i + 1] == '.' : !IsAtomCharacter(text[i])) return false;
  }
  return true;
}

// Only the quote and the backslash would end or alter a quoted string, so only they get a
// backslash: a"b becomes "a\"b".
void AppendQuotedString(std::string_view text, std::string& out) {
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

void AppendBase64(std::string_view bytes, std::string& out) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    unsigned value = 0;
    // Absent bytes count as zero, so the value has 24 bits for any group size.
    for (std::size_t k = 0; k < 3; ++k) value = (value << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    // n bytes fill n + 1 digits and the rest is padding: the single byte 0x4D gives 0x4D0000,
    // digits 19 and 16, hence "TQ==".
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(value >> (18 - 6 * k)) & 0x3F] : '=';
  }
}

// Encoded-words of at most 45 bytes of text each (60 base64 digits, 72 characters in all),
// never splitting a UTF-8 character.
void AppendEncodedWords(std::string_view text, std::string_view lineEnd, std::string& out) {
  constexpr std::size_t kBytesPerWord = 45;
  for (std::size_t at = 0; at < text.size();) {
    // A cut that lands on a continuation byte moves back to the start of its character: with a
    // four-byte character at offset 43, the word ends at 43 instead of 45. Stopping at one byte
    // past the start keeps the loop advancing even on malformed text.
    std::size_t end = at + kBytesPerWord < text.size() ? at + kBytesPerWord : text.size();
    while (end < text.size() && end > at + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    // Readers drop the white space between adjacent encoded-words, so the fold adds nothing to the
    // decoded text.
    if (at > 0) out.append(lineEnd).append(" ");
    out += "=?utf-8?b?";
    AppendBase64(text.substr(at, end - at), out);
    out += "?=";
    at = end;
  }
}

// Plain text holding "=?" is encoded too, or a reader could take it for an encoded-word.
bool NeedsEncodedWords(std::string_view text) {
  return !IsPrintableAscii(text) || text.find("=?") != std::string_view::npos;
}

bool NeedsQuoting(std::string_view phrase) {
  for (char c : phrase) {
    if (c != ' ' && !IsAtomCharacter(c)) return true;
  }
  // Blanks between atoms are fine, but at either end they would be lost without quotes.
  return phrase.empty() || phrase.front() == ' ' || phrase.back() == ' ';
}

void AppendAddrSpec(std::string_view address, std::string_view domain, std::string& out) {
  const std::string_view local = address.empty() ? std::string_view("unknown") : address;
  if (IsDotAtom(local))
    out.append(local);
  else
    AppendQuotedString(local, out);
  out.append("@").append(domain);
}

}  // namespace

// The choice is made for the whole value: one non-ASCII byte encodes all of it. An empty value
// appends nothing.
void AppendHeaderText(std::string_view text, std::string_view lineEnd, std::string& out) {
  if (NeedsEncodedWords(text))
    AppendEncodedWords(text, lineEnd, out);
  else
    out.append(text);
}

void AppendMailbox(std::string_view name, std::string_view address, std::string_view domain, std::string_view lineEnd,
                   std::string& out) {
  if (name.empty()) {
    AppendAddrSpec(address, domain, out);
    return;
  }
  // Encoding is tested before quoting because an encoded-word is not recognised inside a quoted
  // string.
  if (NeedsEncodedWords(name))
    AppendEncodedWords(name, lineEnd, out);
  else if (NeedsQuoting(name))
    AppendQuotedString(name, out);
  else
    out.append(name);
  out.append(" <");
  AppendAddrSpec(address, domain, out);
  out += '>';
}

void AppendSeparatorAddress(std::string_view address, std::string_view domain, std::string& out) {
  // The output may already hold text, so an address with no usable characters is detected by the
  // lack of growth.
  const std::size_t begin = out.size();
  for (char c : address) {
    if (c > ' ' && c != 0x7F) out += c;
  }
  if (out.size() == begin) out += "unknown";
  out.append("@").append(domain);
}

// The limits are those of DNS: 253 characters in all and 63 per label. An empty label is refused
// wherever it stands, so ".a", "a..b" and "a." all fail.
bool IsDomainName(std::string_view domain) {
  if (domain.empty() || domain.size() > 253) return false;
  std::size_t labelLength = 0;
  for (char c : domain) {
    if (c == '.') {
      if (labelLength == 0) return false;
      labelLength = 0;
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') {
      if (++labelLength > 63) return false;
    } else {
      return false;
    }
  }
  return labelLength > 0;
}

void AppendMboxBody(std::string_view cabinetText, std::string& out) {
  // The body is made in a small buffer, appended to `out` whenever it is nearly full: printable
  // ASCII goes eight bytes at a time while none of them is above 0x7F or below 0x0E (CR and LF
  // among them).
  char buffer[4096];
  char* write = buffer;
  // The largest step is a quote, up to seven plain bytes and one converted character of at most
  // three bytes, 11 in all, so one check per pass is enough.
  char* const full = buffer + sizeof buffer - 16;  // room for one step: 8 bytes, or a quote and a character
  const char* at = cabinetText.data();
  const char* const end = at + cabinetText.size();
  const std::size_t begin = out.size();
  bool lineStart = true;
  while (at < end) {
    if (write >= full) {
      out.append(buffer, static_cast<std::size_t>(write - buffer));
      write = buffer;
    }
    if (lineStart) {
      const char* quotes = at;
      while (quotes < end && *quotes == '>') ++quotes;
      // Only the extra ">" is written here; the existing ones are copied as ordinary text, so
      // ">From " becomes ">>From ".
      if (end - quotes >= 5 && std::memcmp(quotes, "From ", 5) == 0) *write++ = '>';
      lineStart = false;
    }
    if (end - at >= 8) {
      std::uint64_t word;
      std::memcpy(&word, at, 8);
      // A byte's high bit: it is above 0x7F, or below 0x0E once 0x0E is taken from it. A borrow
      // can mark bytes above the first such byte, never one below it; x86 is little-endian.
      const std::uint64_t marked = (word | (word - 0x0E0E0E0E0E0E0E0Eull)) & 0x8080808080808080ull;
      // All eight bytes are stored before the test; when some are marked, the write position
      // passes only the plain ones and the rest is overwritten.
      std::memcpy(write, &word, 8);
      if (!marked) {
        write += 8;
        at += 8;
        continue;
      }
      // The lowest marked bit gives the count of plain bytes before it: in "ab\ncdefg" it is bit
      // 23, and 23 / 8 is 2.
      const int plain = __builtin_ctzll(marked) / 8;
      write += plain;
      at += plain;
    }
    const unsigned char c = static_cast<unsigned char>(*at++);
    if (c == '\n' || c == '\r') {
      *write++ = '\n';
      // The LF of a pair is looked for in the input, so a buffer flush between the two cannot turn
      // one line end into two.
      if (c == '\r' && at < end && *at == '\n') ++at;
      lineStart = true;
    } else {
      write += cabinet::Utf8OfByte(c, write);
    }
  }
  out.append(buffer, static_cast<std::size_t>(write - buffer));
  // The buffer must be emptied first, since the last byte is read from the output. Comparing with
  // the starting size keeps an empty body empty.
  if (out.size() > begin && out.back() != '\n') out += '\n';
}

}  // namespace cli
