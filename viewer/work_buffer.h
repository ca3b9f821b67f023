// The work buffers that the viewer's text steps allocate. They come through one seam so that a
// caller (a test) can make an allocation fail and see the out-of-memory outcome.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace viewer {

// Returns a buffer of `size` bytes, or nullptr when none can be had.
using WorkBufferAllocator = std::function<std::unique_ptr<char[]>(std::size_t size)>;

// The ordinary allocator: the free store, nullptr when it is exhausted (never throws).
std::unique_ptr<char[]> AllocateWorkBuffer(std::size_t size);

}  // namespace viewer
