#include "search/ansi_letters.h"

#include <array>

namespace search {
namespace {

constexpr std::array<bool, 256> MakeLetterTable() {
  std::array<bool, 256> table{};
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
  // f-hook, circumflex accent, S and Z caron, OE, oe, y diaeresis, the ordinal indicators, micro.
  for (int c : {0x83, 0x88, 0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F, 0xAA, 0xB5, 0xBA}) table[c] = true;
  // The Latin-1 letters, without the multiplication and division signs.
  for (int c = 0xC0; c <= 0xFF; ++c) table[c] = c != 0xD7 && c != 0xF7;
  return table;
}

constexpr std::array<bool, 256> kLetters = MakeLetterTable();

}  // namespace

bool IsAnsiLetter(unsigned char byte) { return kLetters[byte]; }

}  // namespace search
