/*
 * Hands out uninitialised buffers; the nothrow form makes exhaustion a null result.
 */
#include "viewer/work_buffer.h"

#include <new>

namespace viewer {

std::unique_ptr<char[]> AllocateWorkBuffer(std::size_t size) {
  return std::unique_ptr<char[]>(new (std::nothrow) char[size]);
}

}  // namespace viewer
