#include <cerrno>
#include <cstring>
#include <new>

#include "platform/dosfs/dosfs.h"
#include "platform/dosfs/read_by_rule.h"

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

ReadFailure ReadByRule(std::uint64_t size, FileBytes& bytes, const ReadRule& rule, const ReadSome& readSome) {
  std::uint64_t wanted = rule.limit;  // what the format needs, at most the limit
  bool headSeen = rule.signature.empty() && !rule.extent;
  // Storage for the head first when the head may say that little more is needed.
  std::uint64_t expected = size < wanted ? size : wanted;
  if (rule.extent && expected > ReadRule::kHeadBytes) expected = ReadRule::kHeadBytes;
  for (;;) {
    if (bytes.Size() >= wanted) {
      // The head may hold more than the layout needs.
      bytes.Cut(static_cast<std::size_t>(wanted));
      if (wanted == rule.limit && size > rule.limit) return {ReadFailure::Kind::TooLarge, 0, size};
      return {};
    }
    // The whole file as its size says: no further read is needed to see its end. A file of
    // size 0 (as /proc shows its files) is read to its end all the same.
    if (size > 0 && bytes.Size() == size) return {};
    std::size_t room = 0;
    char* at = bytes.Room(room, static_cast<std::size_t>(expected));
    if (!at) return {ReadFailure::Kind::CannotRead, ENOMEM};
    if (room > wanted - bytes.Size()) room = static_cast<std::size_t>(wanted - bytes.Size());
    if (!headSeen && room > ReadRule::kHeadBytes - bytes.Size()) room = ReadRule::kHeadBytes - bytes.Size();
    const long long got = readSome(at, room);
    if (got < 0) return {ReadFailure::Kind::CannotRead, static_cast<int>(-got)};
    if (got == 0) return {};
    bytes.Added(static_cast<std::size_t>(got));
    if (!headSeen && (bytes.Size() >= ReadRule::kHeadBytes || bytes.Size() == size)) {
      headSeen = true;
      const std::string_view head(bytes.Data(), bytes.Size());
      if (head.substr(0, rule.signature.size()) != rule.signature) return {};
      if (rule.extent) {
        const std::uint64_t needed = rule.extent(head);
        if (needed < wanted) wanted = needed;
        expected = size < wanted ? size : wanted;
      }
    }
  }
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
