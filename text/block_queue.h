// Bytes handed in pieces, passed on in whole blocks: the checksums and keys that take their bytes
// in pieces of any size keep here the bytes of a block not yet whole.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "text/put.h"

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
    // Most pieces of a key are short fields that leave the block short: copied without a call.
    if (pendingSize_ + size < kBlock) {
      pendingSize_ = static_cast<std::size_t>(Put(std::string_view(data, size), pending_ + pendingSize_) - pending_);
      return;
    }
    if (pendingSize_ > 0) {
      // The piece completes the block in hand.
      const std::size_t taken = kBlock - pendingSize_;
      std::memcpy(pending_ + pendingSize_, data, taken);
      data += taken;
      size -= taken;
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
