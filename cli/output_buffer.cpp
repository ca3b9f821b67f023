#include "cli/output_buffer.h"

namespace cli {

char* StringOutput::MakeRoom(std::size_t bytes) {
  out_.append(Sendable());
  const std::size_t wanted = Held() + bytes;
  if (wanted <= sizeof local_) {
    Use(local_, sizeof local_);
  } else {
    // The held bytes may lie in the large buffer that is replaced.
    std::unique_ptr<char[]> larger(new char[wanted]);
    Use(larger.get(), wanted);
    large_ = std::move(larger);
  }
  return Room(bytes);
}

}  // namespace cli
