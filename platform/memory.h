// The free-memory query: bytes that the program could still allocate.  On
// this machine that is the kernel's figure of available memory.
#pragma once

#include <cstdint>

namespace pc {

uint64_t FreeMemoryBytes();

} // namespace pc
