#include "cli/output_buffer.h"

namespace cli {

char* StringOutput::MakeRoom(std::size_t bytes) {
  out_.append(Written());
  if (bytes <= sizeof local_) {
    Use(local_, sizeof local_);
  } else {
    large_.reset(new char[bytes]);
    Use(large_.get(), bytes);
  }
  return Room(bytes);
}

}  // namespace cli
