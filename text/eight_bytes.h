// Eight bytes at a time: the words the byte scans look at, each byte's verdict in its high bit.
#pragma once

#include <cstdint>
#include <cstring>

namespace text {

inline constexpr std::uint64_t kEachByte = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighBits = 0x80 * kEachByte;

// The eight bytes at `bytes`, the first the least significant.
inline std::uint64_t Load8(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  return word;
}

// The high bit of each byte of `word` that equals `byte`, and of no other.
inline std::uint64_t BytesEqual(std::uint64_t word, char byte) {
  const std::uint64_t x = word ^ (static_cast<unsigned char>(byte) * kEachByte);
  return ~(((x & ~kHighBits) + ~kHighBits) | x | ~kHighBits);
}

// Nonzero exactly when a byte of `word` is not printable ASCII (0x20 to 0x7E): the high bit of
// each such byte, and maybe of bytes after one. A byte below 0x20 borrows its high bit from the
// subtraction, 0x7F gains it from the addition, and the bytes from 0x80 have it; a carry or
// borrow across bytes starts only at a byte that is itself not printable.
inline std::uint64_t NotPrintableBytes(std::uint64_t word) {
  return (((word - 0x20 * kEachByte) & ~word) | (word + kEachByte) | word) & kHighBits;
}

}  // namespace text
