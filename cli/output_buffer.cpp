#include "cli/output_buffer.h"

#include <algorithm>

namespace cli {

char* StringOutput::MakeRoom(std::size_t bytes) {
  out_.append(Sendable());
  const std::size_t wanted = Held() + bytes;
  if (wanted <= sizeof local_) {
    Use(local_, sizeof local_);
  } else if (wanted <= largeSize_) {
    Use(large_.get(), largeSize_);
  } else {
    // Twice the room each time, so that a long held piece is moved a few times, not once for
    // each room it asks; the held bytes may lie in the large buffer that is replaced.
    const std::size_t size = std::max(wanted, 2 * largeSize_);
    std::unique_ptr<char[]> larger(new char[size]);
    Use(larger.get(), size);
    large_ = std::move(larger);
    largeSize_ = size;
  }
  return Room(bytes);
}

}  // namespace cli
