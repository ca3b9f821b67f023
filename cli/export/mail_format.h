// Pieces of an Internet message (RFC 5322, RFC 2047, RFC 2045) and of an mbox file (mboxrd) for
// the export's mbox and eml formats. Header text is UTF-8 and every header line written is
// ASCII: at most 78 characters wherever it can be folded, never over 998.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/output_buffer.h"

namespace cli {

// The header lines of one message, folded, written to an output buffer in place.
class HeaderBlock {
 public:
  // Lines end with `lineEnd`, LF or CR LF.
  HeaderBlock(OutputBuffer& out, std::string_view lineEnd) : out_(out), lineEnd_(lineEnd) {}

  // "NAME:"; the value's pieces follow, each after a blank or a fold.
  void Start(std::string_view name);
  // One piece that cannot be split: after a blank, or on a new line when the line would pass 78
  // characters (and holds more than the name). Given in parts (string views), which are written
  // one after the other, each straight from where it is.
  template <typename... Parts>
  void Piece(const Parts&... parts) {
    const std::size_t size = (std::string_view(parts).size() + ...);
    char* at = BeginPiece(size);
    ((at = cli::Put(parts, at)), ...);
    out_.Wrote(at);
  }
  // An unstructured value (a subject, a folder name): its words as they stand when it is
  // printable ASCII with single blanks between words and no "=?", else encoded-words. Here and
  // in Phrase each control character (C0, DEL) is written as its Unicode control picture
  // (U+2400 to U+241F, U+2421).
  void Text(std::string_view utf8);
  // Text of `words` and `lastWord` (one word: printable ASCII, no blank) joined by a blank,
  // written from where they are when the joined text is plain.
  void Text(std::string_view words, std::string_view lastWord);
  // RFC 2047 encoded-words of `utf8`, whatever it holds.
  void EncodedWords(std::string_view utf8);
  // A display name: atoms, a quoted string when it holds specials, encoded-words when it is not
  // printable ASCII (or would not fit on a line).
  void Phrase(std::string_view utf8);
  // Ends the line.
  void End();

 private:
  // The fold or the blank before a piece of `size` characters, written in room for the piece;
  // where the piece goes.
  char* BeginPiece(std::size_t size);
  // Whether a piece of `wanted` characters goes on a new line: it would pass the folded line's
  // length, and the line holds more than the name.
  bool Folds(std::size_t wanted) const;
  // A new line when fewer than `wanted` characters are left on this one.
  void MakeRoom(std::size_t wanted);
  // Text known to be plain: its words, on as many lines as they take.
  void PlainWords(std::string_view plain);

  OutputBuffer& out_;
  const std::string_view lineEnd_;
  std::size_t column_ = 0;      // characters on the line in hand
  std::size_t nameLength_ = 0;  // of the header's name and colon
  bool valueBegun_ = false;     // whether a piece follows the name
};

// Whether `text` is a plain dot-atom: RFC 5322 atext joined by single dots.
bool IsDotAtom(std::string_view text);

// The local part of a mail address made from `cabinetBytes` (a screen name, Windows-1252, up to
// its zero byte), written to `local`: the bytes as they stand when they are a plain dot-atom
// (RFC 5322 atext joined by single dots); else an ASCII dot-atom in which every byte that is
// not atext, every "=" and every dot that could not stand is "=XX" (its hex value), so that no
// control byte, blank or quote reaches a header. True when the bytes had to be written so.
// Empty bytes give "unknown".
bool PutLocalPart(std::string_view cabinetBytes, std::string& local);

// Whether `domain` is a plain domain name: labels of letters, digits and hyphens, joined by dots.
bool IsDomainName(std::string_view domain);

// Whether a body made from `shownText` (the cabinet's text as the program shows it, Windows-1252)
// has a line of more than 998 bytes once in UTF-8, so that it must be quoted-printable.
bool NeedsQuotedPrintable(std::string_view shownText);

// `utf8` (lines ended by LF) as a quoted-printable body (RFC 2045) with `lineEnd` line ends:
// lines of at most 76 characters, and no line beginning with "F" or ">", so that no line of it
// is an mbox separator or a line mboxrd quotes. Ended by a line end when not empty.
void AppendQuotedPrintable(std::string_view utf8, std::string_view lineEnd, OutputBuffer& out);

// How a body written by AppendMboxBody ended: whole, or stopped early at a code of the text or
// after a line too long for an 8bit body, with part of it written for the writer to take back.
enum class MboxBodyEnd { Written, Code, LongLine };

// Appends the body for an mbox file made from `text`, a message text in Windows-1252, up to its
// first zero byte: converted to UTF-8, every CR LF and every lone CR made LF, every line that
// begins with ">"s and "From " given one more ">" (mboxrd), ended by LF when it is not empty.
// It stops at a line of more than 998 bytes (its ">" counted) and, with `codes` (a text as it
// is stored, not yet prepared as the program shows it), at the first "@" or 0xAC.
MboxBodyEnd AppendMboxBody(std::string_view text, bool codes, OutputBuffer& out);
// Whether the mbox body of `text` (prepared as the program shows it) has no line of more than
// 998 bytes, so that AppendMboxBody writes it whole: found by writing it to nowhere.
bool IsEightBitMboxBody(std::string_view text);

}  // namespace cli
