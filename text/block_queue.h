// Bytes handed in pieces, passed on in whole blocks: the checksums and keys that take their bytes
// in pieces of any size keep here the bytes of a block not yet whole.
#pragma once

#include <cstddef>
#include <cstring>

namespace text {

template <std::size_t kBlock>
class BlockQueue {
 public:
  // Hands `blocks(data, count)` every whole block that `size` bytes at `data` complete, in order,
  // and keeps what is left over for the next piece.
  template <class Blocks>
  void Add(const char* data, std::size_t size, Blocks&& blocks) {
    // An empty piece's bytes may be no place at all, which memcpy must not be given.
    if (size == 0) return;
    if (pendingSize_ > 0) {
      const std::size_t taken = size < kBlock - pendingSize_ ? size : kBlock - pendingSize_;
      std::memcpy(pending_ + pendingSize_, data, taken);
      pendingSize_ += taken;
      data += taken;
      size -= taken;
      if (pendingSize_ < kBlock) return;
      blocks(static_cast<const char*>(pending_), std::size_t{1});
      pendingSize_ = 0;
    }
    blocks(data, size / kBlock);
    data += size / kBlock * kBlock;
    size %= kBlock;
    std::memcpy(pending_, data, size);
    pendingSize_ = size;
  }

  // The bytes left over, filled up with zeros to a whole block, in `block`; how many were left.
  std::size_t Rest(char (&block)[kBlock]) const {
    std::memcpy(block, pending_, pendingSize_);
    std::memset(block + pendingSize_, 0, kBlock - pendingSize_);
    return pendingSize_;
  }

 private:
  char pending_[kBlock] = {};
  std::size_t pendingSize_ = 0;
};

}  // namespace text
