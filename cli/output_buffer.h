// Output written in place: a writer asks for room, writes into it and says where it stopped.
// When the room asked for is not there, the bytes written so far go on first, to wherever the
// kind of buffer sends them (a file, a string), so a writer never copies through a buffer of
// its own. A writer that may have to take back what it writes holds it: held bytes stay in the
// buffer until they are released.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "text/put.h"

namespace cli {

// Writers here put their pieces with text::Put.
using text::Put;

class OutputBuffer {
 public:
  virtual ~OutputBuffer() = default;

  // A place with room for `bytes` bytes, valid until the next call.
  char* Room(std::size_t bytes) { return static_cast<std::size_t>(limit_ - at_) >= bytes ? at_ : MakeRoom(bytes); }
  // The bytes up to `end`, within the room asked for last, are written.
  void Wrote(char* end) { at_ = end; }

  void Append(std::string_view bytes) { at_ = Put(bytes, Room(bytes.size())); }

  // What is written from here on is held, until TakeBack drops it or Release lets it go on.
  void Hold() {
    assert(!holding_ && "OutputBuffer holds one piece at a time");
    holding_ = true;
    hold_ = at_;
  }
  void TakeBack() {
    at_ = hold_;
    holding_ = false;
  }
  void Release() { holding_ = false; }

 protected:
  // Sends the bytes before the hold on and makes room for `bytes` more after the held ones
  // (Use); returns the place.
  virtual char* MakeRoom(std::size_t bytes) = 0;

  // The bytes written, held ones included: sent on only when nothing is held.
  std::string_view Written() const {
    assert(!holding_ && "held bytes are not sent on");
    return {begin_, static_cast<std::size_t>(at_ - begin_)};
  }
  // The bytes written before the hold, which MakeRoom sends on.
  std::string_view Sendable() const { return {begin_, static_cast<std::size_t>((holding_ ? hold_ : at_) - begin_)}; }
  std::size_t Held() const { return holding_ ? static_cast<std::size_t>(at_ - hold_) : 0; }
  // Writing starts again at `begin`, `size` bytes of room, which are at least the held bytes;
  // these are moved there first (`begin` may be where they lie, or another buffer).
  void Use(char* begin, std::size_t size) {
    const std::size_t held = Held();
    assert(held <= size);
    if (held > 0) std::memmove(begin, hold_, held);
    begin_ = begin;
    hold_ = begin;
    at_ = begin + held;
    limit_ = begin + size;
  }

 private:
  char* begin_ = nullptr;
  char* at_ = nullptr;
  char* limit_ = nullptr;
  char* hold_ = nullptr;  // where the held bytes begin, while holding_
  bool holding_ = false;
};

// Appends to a string, through a buffer of its own: a string's room cannot be written before it
// is filled.
class StringOutput : public OutputBuffer {
 public:
  explicit StringOutput(std::string& out) : out_(out) { Use(local_, sizeof local_); }
  // Appends the bytes not appended yet.
  void Finish() {
    out_.append(Written());
    Use(local_, sizeof local_);
  }

 private:
  char* MakeRoom(std::size_t bytes) override;

  std::string& out_;
  std::unique_ptr<char[]> large_;  // for room larger than local_
  std::size_t largeSize_ = 0;
  char local_[16384];
};

}  // namespace cli
