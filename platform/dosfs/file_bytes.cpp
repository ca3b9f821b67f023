#include <cstring>
#include <new>

#include "platform/dosfs/dosfs.h"

namespace dosfs {
namespace {

constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kFirstCapacity = 64 * 1024;

}  // namespace

FileBytes::~FileBytes() { ::operator delete (data_, std::align_val_t{kPageSize}); }

char* FileBytes::Room(std::size_t& room) {
  if (size_ == capacity_) {
    const std::size_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_ * 2;
    char* grown = static_cast<char*>(::operator new (capacity, std::align_val_t{kPageSize}));
    if (size_ > 0) std::memcpy(grown, data_, size_);
    ::operator delete (data_, std::align_val_t{kPageSize});
    data_ = grown;
    capacity_ = capacity;
  }
  room = capacity_ - size_;
  return data_ + size_;
}

}  // namespace dosfs
