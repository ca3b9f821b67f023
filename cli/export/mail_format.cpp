#include "cli/export/mail_format.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "cabinet/windows1252.h"
#include "text/eight_bytes.h"
#include "text/text.h"

namespace cli {
namespace {

constexpr std::size_t kFoldedLine = 78;    // RFC 5322's line length, where a line can be folded
constexpr std::size_t kLongestLine = 998;  // the most any line may hold
constexpr std::size_t kLongestWord = 75;   // RFC 2047: an encoded-word's characters
constexpr std::size_t kWordFrame = 12;     // "=?utf-8?b?" and "?="
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// RFC 5322 atext.
struct AtomCharacters {
  bool is[256] = {};
};

constexpr AtomCharacters MakeAtomCharacters() {
  AtomCharacters atoms;
  for (int c = 0; c < 256; ++c)
    atoms.is[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  for (char c : std::string_view("!#$%&'*+-/=?^_`{|}~")) atoms.is[static_cast<unsigned char>(c)] = true;
  return atoms;
}

constexpr AtomCharacters kAtomCharacters = MakeAtomCharacters();

bool IsAtomCharacter(char c) { return kAtomCharacters.is[static_cast<unsigned char>(c)]; }

using text::BytesEqual;
using text::kEachByte;
using text::kHighBits;
using text::Load8;
using text::NotPrintableBytes;

std::uint32_t Load4(const char* bytes) {
  std::uint32_t word;
  std::memcpy(&word, bytes, 4);
  return word;
}

// The 1 to 7 bytes at `bytes` as a little-endian word, its other bytes "a": loads that overlap,
// each byte where it belongs.
std::uint64_t ShortWord(const char* bytes, std::size_t size) {
  std::uint64_t word;
  if (size >= 4) {
    word = Load4(bytes) | std::uint64_t{Load4(bytes + size - 4)} << 8 * (size - 4);
  } else {
    const auto byte = [bytes](std::size_t at) {
      return std::uint64_t{static_cast<unsigned char>(bytes[at])} << 8 * at;
    };
    word = byte(0) | byte(size / 2) | byte(size - 1);
  }
  return word | ('a' * kEachByte) << 8 * size;
}

// Printable ASCII words joined by single blanks, with no "=?" that a reader would take for the
// start of an encoded-word. Eight bytes at a time, a wrong byte marked by its high bit: one that
// is not printable, a blank after a blank and a "?" after a "=", the last byte of the word
// before included. The last word of a longer text is its last eight bytes, which hold the pair
// across their start.
bool IsPlainText(std::string_view text) {
  const std::size_t size = text.size();
  if (size == 0) return true;
  if (text.front() == ' ' || text.back() == ' ') return false;
  std::uint64_t wrong = 0, blanksBefore = 0, equalsBefore = 0;
  const auto look = [&](std::uint64_t word) {
    const std::uint64_t blanks = BytesEqual(word, ' ');
    const std::uint64_t equals = BytesEqual(word, '=');
    wrong |= NotPrintableBytes(word);
    wrong |= blanks & (blanks << 8 | blanksBefore >> 56);
    wrong |= BytesEqual(word, '?') & (equals << 8 | equalsBefore >> 56);
    blanksBefore = blanks;
    equalsBefore = equals;
  };
  if (size < 8) {
    look(ShortWord(text.data(), size));
  } else {
    std::size_t at = 0;
    for (; size - at >= 8; at += 8) look(Load8(text.data() + at));
    if (at < size) {
      blanksBefore = equalsBefore = 0;
      look(Load8(text.data() + size - 8));
    }
  }
  return (wrong & kHighBits) == 0;
}

// Whether `plain` (plain text, not empty) is atoms joined by blanks.
bool IsAtoms(std::string_view plain) {
  for (char c : plain) {
    if (c != ' ' && !IsAtomCharacter(c)) return false;
  }
  return true;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

void AppendHex(unsigned char byte, std::string& out) {
  out += '=';
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0xF];
}

// RFC 2047's Q encoding, as a phrase may hold it: letters, digits and "!*+-/" as they stand, a
// blank as "_", every other byte "=XX".
bool IsQLiteral(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!*+-/").find(c) != std::string_view::npos;
}

std::size_t QLength(char c) { return IsQLiteral(c) || c == ' ' ? 1 : 3; }

// One encoded-word of at most `length` characters from the start of `text` (which holds at
// least one character), appended to `out`; the number of bytes of `text` it holds. A word ends
// on a character boundary. Base64 when the word can hold a whole number of 3-byte groups (or
// the rest of the text), so that no word but the last ends in padding: a reader that joins
// adjacent words before decoding them (GMime) reads them all. Else Q encoding, which has no
// groups.
std::size_t AppendEncodedWord(std::string_view text, std::size_t length, std::string& out) {
  const std::size_t most = (length - kWordFrame) / 4 * 3;
  std::size_t end = text.size() <= most ? text.size() : most - most % 3;
  while (end > 0 && end < text.size() && (IsContinuationByte(text[end]) || end % 3 != 0)) --end;
  if (end > 0) {
    out += "=?utf-8?b?";
    text::AppendBase64(text.substr(0, end), out);
    out += "?=";
    return end;
  }
  out += "=?utf-8?q?";
  std::size_t room = length - kWordFrame;
  end = 0;
  while (end < text.size()) {
    std::size_t next = end + 1;
    while (next < text.size() && IsContinuationByte(text[next])) ++next;
    std::size_t characters = 0;
    for (std::size_t at = end; at < next; ++at) characters += QLength(text[at]);
    if (characters > room && end > 0) break;
    for (std::size_t at = end; at < next; ++at) {
      if (text[at] == ' ')
        out += '_';
      else if (IsQLiteral(text[at]))
        out += text[at];
      else
        AppendHex(static_cast<unsigned char>(text[at]), out);
    }
    room -= characters < room ? characters : room;
    end = next;
  }
  out += "?=";
  return end;
}

// The text with each control character (C0 and DEL) as its Unicode control picture (U+2400 to
// U+241F, U+2421): readers take no control character in a name, and none should reach a
// header's text even encoded.
std::string ControlPictures(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
      continue;
    }
    const unsigned picture = byte == 0x7F ? 0x2421 : 0x2400 + byte;
    shown += static_cast<char>(0xE0 | (picture >> 12));
    shown += static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
    shown += static_cast<char>(0x80 | (picture & 0x3F));
  }
  return shown;
}

bool HasControl(std::string_view utf8) {
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

bool HeaderBlock::Folds(std::size_t wanted) const { return valueBegun_ && column_ + 1 + wanted > kFoldedLine; }

void HeaderBlock::Start(std::string_view name) {
  char* at = cli::Put(name, out_.Room(name.size() + 1));
  *at++ = ':';
  out_.Wrote(at);
  column_ = nameLength_ = name.size() + 1;
  valueBegun_ = false;
}

char* HeaderBlock::BeginPiece(std::size_t size) {
  // One room for the fold, the blank and the piece.
  char* at = out_.Room(lineEnd_.size() + 1 + size);
  if (Folds(size)) {
    at = cli::Put(lineEnd_, at);
    column_ = 0;
  }
  *at++ = ' ';
  column_ += 1 + size;
  valueBegun_ = true;
  return at;
}

void HeaderBlock::MakeRoom(std::size_t wanted) {
  if (Folds(wanted)) {
    out_.Append(lineEnd_);
    column_ = 0;
  }
}

void HeaderBlock::Text(std::string_view utf8) {
  if (IsPlainText(utf8)) return PlainWords(utf8);
  if (HasControl(utf8)) return EncodedWords(ControlPictures(utf8));
  EncodedWords(utf8);
}

void HeaderBlock::Text(std::string_view words, std::string_view lastWord) {
  // A blank between two plain texts that hold no blank at their ends keeps them plain.
  const bool plain = !words.empty() && !lastWord.empty() && IsPlainText(words) && IsPlainText(lastWord);
  if (plain && column_ + 2 + words.size() + lastWord.size() <= kFoldedLine)
    return Piece(words, std::string_view(" "), lastWord);
  std::string joined(words);
  joined.append(" ").append(lastWord);
  if (plain) return PlainWords(joined);
  Text(joined);
}

void HeaderBlock::PlainWords(std::string_view plain) {
  // Most values are short and fit on the line as they stand.
  if (column_ + 1 + plain.size() <= kFoldedLine) return Piece(plain);
  // A word that would make its line longer than any line may be goes as encoded-words.
  std::size_t longest = 0;
  for (std::size_t at = 0; at <= plain.size();) {
    const std::size_t blank = plain.find(' ', at);
    const std::size_t end = blank == std::string_view::npos ? plain.size() : blank;
    if (end - at > longest) longest = end - at;
    at = end + 1;
  }
  if (nameLength_ + 1 + longest > kLongestLine) return EncodedWords(plain);
  for (std::size_t at = 0; at < plain.size();) {
    const std::size_t blank = plain.find(' ', at);
    const std::size_t end = blank == std::string_view::npos ? plain.size() : blank;
    Piece(plain.substr(at, end - at));
    at = end + 1;
  }
}

void HeaderBlock::EncodedWords(std::string_view utf8) {
  // Each word fills what is left of its line; a line with less room than a short word gets
  // none.
  constexpr std::size_t kShortestWord = kWordFrame + 12;
  std::string word;
  for (std::size_t at = 0; at < utf8.size();) {
    MakeRoom(kShortestWord);
    const std::size_t left = kFoldedLine - column_ - 1;
    word.clear();
    at += AppendEncodedWord(utf8.substr(at), left < kLongestWord ? left : kLongestWord, word);
    Piece(word);
  }
}

void HeaderBlock::Phrase(std::string_view utf8) {
  // Most names are atoms joined by single blanks, which stand as they are.
  if (!utf8.empty() && IsPlainText(utf8) && IsAtoms(utf8)) return PlainWords(utf8);
  // Else one look at the name: its controls, its bytes beyond printable ASCII and an "=?".
  bool control = false, printable = true, wordStart = false;
  char before = ' ';
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    control = control || byte < 0x20 || byte == 0x7F;
    printable = printable && byte >= 0x20 && byte <= 0x7E;
    wordStart = wordStart || (c == '?' && before == '=');
    before = c;
  }
  if (control) return EncodedWords(ControlPictures(utf8));
  if (!printable || wordStart) return EncodedWords(utf8);
  std::string quoted = "\"";
  for (char c : utf8) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  if (quoted.size() > kFoldedLine - nameLength_ - 1) return EncodedWords(utf8);
  Piece(quoted);
}

void HeaderBlock::End() { out_.Append(lineEnd_); }

bool IsDotAtom(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '.' ? text[i + 1] == '.' : !IsAtomCharacter(text[i])) return false;
  }
  return true;
}

bool PutLocalPart(std::string_view cabinetBytes, std::string& local) {
  local.clear();
  if (cabinetBytes.empty()) {
    local = "unknown";
    return false;
  }
  if (IsDotAtom(cabinetBytes)) {
    local.assign(cabinetBytes);
    return false;
  }
  for (std::size_t at = 0; at < cabinetBytes.size(); ++at) {
    const char c = cabinetBytes[at];
    const bool dotStands = c == '.' && !local.empty() && local.back() != '.' && at + 1 < cabinetBytes.size();
    if ((IsAtomCharacter(c) && c != '=') || dotStands)
      local += c;
    else
      AppendHex(static_cast<unsigned char>(c), local);
  }
  if (local.back() == '.') {
    local.pop_back();
    local += "=2E";
  }
  return true;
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

bool NeedsQuotedPrintable(std::string_view shownText) {
  // A byte of the cabinet's becomes at most 3 bytes of UTF-8, so only a stretch of more than a
  // third of the limit (kLongLineRun bytes) without a LF can hold a line too long: the text is
  // stepped through from the last LF of each such stretch, and a stretch without one is
  // measured, its lines split at CR too.
  constexpr std::size_t kLongLineRun = kLongestLine / 3 + 1;
  const char* const end = shownText.data() + shownText.size();
  for (const char* at = shownText.data(); end - at >= static_cast<std::ptrdiff_t>(kLongLineRun);) {
    const char* lineFeed = at + kLongLineRun;
    while (lineFeed > at && lineFeed[-1] != '\n') --lineFeed;
    if (lineFeed > at) {
      at = lineFeed;
      continue;
    }
    const char* next = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    if (!next) next = end;
    std::size_t bytes = 0;
    char utf8[3];
    for (const char* c = at; c < next; ++c) {
      bytes =
          *c == '\r' ? 0 : bytes + static_cast<std::size_t>(cabinet::Utf8OfByte(static_cast<unsigned char>(*c), utf8));
      if (bytes > kLongestLine) return true;
    }
    at = next;
  }
  return false;
}

void AppendQuotedPrintable(std::string_view utf8, std::string_view lineEnd, OutputBuffer& out) {
  constexpr std::size_t kLine = 76;
  std::string text;
  std::size_t column = 0;
  const auto put = [&](std::string_view piece) {
    // A soft line break ("=") before a piece that would not fit.
    if (column + piece.size() > kLine - 1) {
      text += '=';
      text.append(lineEnd);
      column = 0;
    }
    text.append(piece);
    column += piece.size();
  };
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    const char c = utf8[at];
    if (c == '\n') {
      text.append(lineEnd);
      column = 0;
      continue;
    }
    const bool lineEnds = at + 1 == utf8.size() || utf8[at + 1] == '\n';
    const auto byte = static_cast<unsigned char>(c);
    // A blank before a line end, "=", bytes that are not printable ASCII, and an "F" or ">"
    // that would begin a line are written "=XX".
    const bool literal = (byte >= 0x21 && byte <= 0x7E && c != '=') || ((c == ' ' || c == '\t') && !lineEnds);
    const bool lineStart = column == 0 || column + 1 > kLine - 1;
    if (literal && !(lineStart && (c == 'F' || c == '>'))) {
      put(std::string_view(&c, 1));
    } else {
      std::string hex;
      AppendHex(byte, hex);
      put(hex);
    }
  }
  if (!utf8.empty() && utf8.back() != '\n') text.append(lineEnd);
  out.Append(text);
}

MboxBodyEnd AppendMboxBody(std::string_view text, bool codes, OutputBuffer& out) {
  // The text is converted a piece at a time into room for its worst case: 3 bytes for every byte
  // (a line end gives LF and the next line's ">" at most), and the first line's ">". A piece
  // never ends between CR and LF. The converter hands back each line that may need a ">".
  constexpr std::size_t kPieceBytes = 1 << 14;
  cabinet::TextWatch watch;
  watch.codes = codes;
  watch.longest = kLongestLine;
  const char* at = text.data();
  const char* const end = at + text.size();
  bool lineOpen = false;  // the last line written has no line end yet
  while (at < end) {
    const char* pieceEnd = end - at > static_cast<std::ptrdiff_t>(kPieceBytes) ? at + kPieceBytes : end;
    while (pieceEnd < end && pieceEnd[-1] == '\r') ++pieceEnd;
    char* write = out.Room(3 * static_cast<std::size_t>(pieceEnd - at) + 1);
    do {
      if (!lineOpen) {
        const char* quotes = at;
        while (quotes < end && *quotes == '>') ++quotes;
        if (end - quotes >= 5 && std::memcmp(quotes, "From ", 5) == 0) {
          *write++ = '>';
          ++watch.column;
        }
      }
      char* const before = write;
      at = cabinet::Windows1252TextToUtf8(at, pieceEnd, ">F", write, watch);
      if (write != before) lineOpen = write[-1] != '\n';
      if (watch.code || watch.longLine) {
        out.Wrote(write);
        return watch.code ? MboxBodyEnd::Code : MboxBodyEnd::LongLine;
      }
    } while (at < pieceEnd && *at != '\0');
    out.Wrote(write);
    if (at < pieceEnd) break;  // the zero byte that ends the text
  }
  if (lineOpen) out.Append("\n");
  return MboxBodyEnd::Written;
}

namespace {

// Takes what is written and keeps none of it.
class Nowhere : public OutputBuffer {
 public:
  Nowhere() { Use(room_.get(), size_); }

 private:
  char* MakeRoom(std::size_t bytes) override {
    if (bytes > size_) {
      room_.reset(new char[bytes]);
      size_ = bytes;
    }
    Use(room_.get(), size_);
    return Room(bytes);
  }

  // AppendMboxBody asks for three bytes a byte of its pieces of about 16 KiB.
  std::size_t size_ = 3 * (1 << 14) + 64;
  std::unique_ptr<char[]> room_{new char[size_]};
};

}  // namespace

bool IsEightBitMboxBody(std::string_view text) {
  Nowhere nowhere;
  return AppendMboxBody(text, false, nowhere) == MboxBodyEnd::Written;
}

}  // namespace cli
