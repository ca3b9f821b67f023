// The read loop of every whole-file read, shared by the POSIX and the Win32 halves: the rule's
// signature, extent and limit over a platform's own reads.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/dosfs/dosfs.h"

namespace dosfs {

// Reads up to `count` bytes at `at` from the open file: the bytes read, 0 at its end, or minus
// an errno value.
using ReadSome = std::function<long long(char* at, std::size_t count)>;

// Reads a regular file of `size` bytes (as the system gave it) into `bytes` by `rule`.
ReadFailure ReadByRule(std::uint64_t size, FileBytes& bytes, const ReadRule& rule, const ReadSome& readSome);

}  // namespace dosfs
