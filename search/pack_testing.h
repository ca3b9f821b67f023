// The pack's checksum by its portable code alone, whatever the processor has: what the tests hold
// the AVX2 code against, so that both builds, and every processor, give one value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace search {

std::uint64_t PortableChecksumOf(const char* data, std::size_t size);

}  // namespace search
