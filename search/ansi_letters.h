// The letters of the ANSI character set (Windows code page 1252): the bytes that the platform's
// character-class test accepts as alphabetic there. Our own table, the same on every build, so
// that whole-word matching gives the same answers on Windows and on Linux.
#pragma once

namespace search {

// A-Z, a-z and the 74 accented and other letters of code page 1252 (126 bytes in all).
bool IsAnsiLetter(unsigned char byte);

}  // namespace search
