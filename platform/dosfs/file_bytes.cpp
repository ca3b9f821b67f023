#include <cstring>
#include <new>

#include "platform/dosfs/dosfs.h"

namespace dosfs {
namespace {

constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kFirstCapacity = 64 * 1024;

}  // namespace

FileBytes::~FileBytes() { ::operator delete (data_, std::align_val_t{kPageSize}); }

char* FileBytes::Room(std::size_t& room, std::size_t expected) {
  if (size_ == capacity_) {
    std::size_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_ * 2;
    // One byte beyond the expected end, so that the read which sees the end needs no growth.
    if (expected >= capacity) capacity = expected + 1;
    char* grown = static_cast<char*>(::operator new (capacity, std::align_val_t{kPageSize}, std::nothrow));
    if (!grown) return nullptr;
    if (size_ > 0) std::memcpy(grown, data_, size_);
    ::operator delete (data_, std::align_val_t{kPageSize});
    data_ = grown;
    capacity_ = capacity;
  }
  room = capacity_ - size_;
  return data_ + size_;
}

std::string ReadFailure::Reason(std::uint64_t limit) const {
  switch (kind) {
    case Kind::None: break;
    case Kind::Gone:
    case Kind::CannotOpen:
    case Kind::CannotRead: return std::strerror(error);
    case Kind::NotRegularFile: return "not a regular file";
    case Kind::TooLarge:
      return std::to_string(size) + " bytes, larger than any such file can be (" + std::to_string(limit) +
             " bytes); only its first " + std::to_string(limit) + " bytes were read";
  }
  return "";
}

}  // namespace dosfs
