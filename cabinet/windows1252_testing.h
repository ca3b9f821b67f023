// What the tests hold the conversion's table against; the program itself converts whole strings
// (cabinet/windows1252.h).
#pragma once

namespace cabinet {

// The character a byte stands for (a Unicode code point).
char32_t Windows1252Character(unsigned char byte);

}  // namespace cabinet
