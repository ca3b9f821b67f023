// The cabinet's text is Windows-1252; today's systems speak UTF-8. Conversions both ways.
//
// All 256 bytes convert and come back unchanged: the 251 defined bytes to their Unicode
// characters, and the five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) to the C1 control characters of the same value (U+0081 ...), as Windows itself maps
// them. So no two bytes give the same text, and a converted pattern finds exactly the bytes
// it was converted from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cabinet {

// Every byte of `bytes` to its character in UTF-8.
std::string Windows1252ToUtf8(std::string_view bytes);

// That character in UTF-8, written to `out` (room for 3 bytes); the number of bytes.
int Utf8OfByte(unsigned char byte, char* out);

// Converts a message text to UTF-8 with LF line ends, for writers that fill one buffer: from
// `text` up to `end` or up to its first zero byte, every CR LF and every lone CR made LF, written
// at `out`, which has room for 3 bytes for each byte up to `end`; a CR LF must not be split by
// `end`. It stops early after a line end when the next line begins with one of the bytes of
// `lineStarts`, so that the writer can look at that line first, and returns where it stopped:
// `end`, the zero byte or that line's first byte. `out` moves past what was written; the room
// beyond it is left undefined. Sixteen bytes at a time where the processor allows, else one
// byte at a time. `lineStarts` holds at most two bytes: more stop a debug build at once, and a
// release build converts them correctly, one byte at a time.
const char* Windows1252TextToUtf8(const char* text, const char* end, std::string_view lineStarts, char*& out);

// What a writer that may take a text back watches for in the same pass: the codes of a message
// text ("@" and 0xAC, which the program's preparation of a text removes) and the lines written
// that are longer than `longest` bytes. Carried from one call to the next over the same output.
struct TextWatch {
  bool codes = true;  // whether codes stop it
  std::size_t longest = 0;
  std::size_t column = 0;  // the bytes written on the output's last line, before the call
  bool code = false;       // it stopped at a code
  bool longLine = false;   // it stopped after a line longer than `longest`
};

// As above, stopping also at the first code (returned, and `watch.code` set) and at the line end
// of the first line longer than `watch.longest` that it writes, or at its return when the last
// line is (`watch.longLine` set). `watch.column` is kept up to date; a writer that puts bytes
// of its own in the output between calls adds them to it.
const char* Windows1252TextToUtf8(const char* text, const char* end, std::string_view lineStarts, char*& out,
                                  TextWatch& watch);

enum class EncodeError {
  None,
  NotUtf8,          // `utf8` is not well-formed UTF-8
  Unrepresentable,  // a character that Windows-1252 cannot hold
};

struct EncodeResult {
  EncodeError error = EncodeError::None;
  char32_t character = 0;  // the unrepresentable character
};

// `utf8` to Windows-1252 bytes in `bytes`. On an error `bytes` holds what came before it.
EncodeResult Utf8ToWindows1252(std::string_view utf8, std::string& bytes);

// "U+20AC": how an error message names a character.
std::string CharacterName(char32_t character);

// `character` in UTF-8 (a code point below 0x110000).
std::string Utf8Of(char32_t character);

}  // namespace cabinet
