#include "cli/export/mail_format.h"

#include <cstring>

#include "cabinet/windows1252.h"
#include "text/text.h"

namespace cli {
namespace {

// RFC 5322 atext, and the zero byte.
struct AtomCharacters {
  bool is[256] = {};
};

constexpr AtomCharacters MakeAtomCharacters() {
  AtomCharacters atoms;
  for (int c = 0; c < 256; ++c)
    atoms.is[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  for (char c : std::string_view("!#$%&'*+-/=?^_`{|}~\0", 20)) atoms.is[static_cast<unsigned char>(c)] = true;
  return atoms;
}

constexpr AtomCharacters kAtomCharacters = MakeAtomCharacters();

bool IsAtomCharacter(char c) { return kAtomCharacters.is[static_cast<unsigned char>(c)]; }

bool IsDotAtom(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '.' ? text[i + 1] == '.' : !IsAtomCharacter(text[i])) return false;
  }
  return true;
}

// At most 2 * size + 2 bytes.
char* PutQuotedString(std::string_view text, char* out) {
  *out++ = '"';
  for (char c : text) {
    if (c == '"' || c == '\\') *out++ = '\\';
    *out++ = c;
  }
  *out++ = '"';
  return out;
}

// 4 digits for every 3 bytes or part of them.
char* PutBase64(std::string_view bytes, char* out) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    unsigned value = 0;
    for (std::size_t k = 0; k < 3; ++k) value = (value << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) *out++ = k <= n ? kDigits[(value >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out;
}

// Encoded-words of at most 45 bytes of text each (60 base64 digits, 72 characters in all),
// never splitting a UTF-8 character: a word ends at most 3 bytes early, so each but the last
// holds 42 bytes or more, which keeps within HeaderTextRoom.
char* PutEncodedWords(std::string_view text, std::string_view lineEnd, char* out) {
  constexpr std::size_t kBytesPerWord = 45;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at + kBytesPerWord < text.size() ? at + kBytesPerWord : text.size();
    while (end < text.size() && end > at + kBytesPerWord - 3 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
      --end;
    if (at > 0) {
      out = PutLineEnd(lineEnd, out);
      *out++ = ' ';
    }
    out = Put("=?utf-8?b?", out);
    out = PutBase64(text.substr(at, end - at), out);
    out = Put("?=", out);
    at = end;
  }
  return out;
}

bool NeedsQuoting(std::string_view phrase) {
  for (char c : phrase) {
    if (c != ' ' && !IsAtomCharacter(c)) return true;
  }
  return phrase.empty() || phrase.front() == ' ' || phrase.back() == ' ';
}

// At most 2 * address + domain + 3 bytes, or 7 + domain + 1 with no address.
char* PutAddrSpec(std::string_view address, std::string_view domain, char* out) {
  const std::string_view local = address.empty() ? std::string_view("unknown") : address;
  out = IsDotAtom(local) ? Put(local, out) : PutQuotedString(local, out);
  *out++ = '@';
  return Put(domain, out);
}

}  // namespace

bool IsPlainHeaderText(std::string_view text) {
  return text::PrintableAsciiLength(text) == text.size() && text.find("=?") == std::string_view::npos;
}

char* PutHeaderText(std::string_view text, std::string_view lineEnd, char* out) {
  return IsPlainHeaderText(text) ? Put(text, out) : PutEncodedWords(text, lineEnd, out);
}

char* PutMailbox(std::string_view name, std::string_view address, std::string_view domain, std::string_view lineEnd,
                 char* out) {
  if (name.empty()) return PutAddrSpec(address, domain, out);
  if (!IsPlainHeaderText(name))
    out = PutEncodedWords(name, lineEnd, out);
  else if (NeedsQuoting(name))
    out = PutQuotedString(name, out);
  else
    out = Put(name, out);
  out = Put(" <", out);
  out = PutAddrSpec(address, domain, out);
  *out++ = '>';
  return out;
}

char* PutSeparatorAddress(std::string_view address, std::string_view domain, char* out) {
  char* const begin = out;
  for (char c : address) {
    if (c > ' ' && c != 0x7F) *out++ = c;
  }
  if (out == begin) out = Put("unknown", out);
  *out++ = '@';
  return Put(domain, out);
}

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

void AppendMboxBody(std::string_view cabinetText, OutputBuffer& out) {
  // The text is converted a piece at a time into room for its worst case: 3 bytes for every byte
  // (a line end gives LF and the next line's ">" at most), and the first line's ">". A piece
  // never ends between CR and LF. The converter hands back each line that may need a ">".
  constexpr std::size_t kPieceBytes = 1 << 14;
  const char* at = cabinetText.data();
  const char* const end = at + cabinetText.size();
  bool lineOpen = false;  // the last line written has no line end yet
  while (at < end) {
    const char* pieceEnd = end - at > static_cast<std::ptrdiff_t>(kPieceBytes) ? at + kPieceBytes : end;
    while (pieceEnd < end && pieceEnd[-1] == '\r') ++pieceEnd;
    char* write = out.Room(3 * static_cast<std::size_t>(pieceEnd - at) + 1);
    do {
      if (!lineOpen) {
        const char* quotes = at;
        while (quotes < end && *quotes == '>') ++quotes;
        if (end - quotes >= 5 && std::memcmp(quotes, "From ", 5) == 0) *write++ = '>';
      }
      char* const before = write;
      at = cabinet::Windows1252TextToUtf8(at, pieceEnd, ">F", write);
      if (write != before) lineOpen = write[-1] != '\n';
    } while (at < pieceEnd && *at != '\0');
    out.Wrote(write);
    if (at < pieceEnd) break;  // the zero byte that ends the text
  }
  if (lineOpen) out.Append("\n");
}

}  // namespace cli
