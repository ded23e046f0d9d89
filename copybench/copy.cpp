// The copy routines of the benchmark: x86-64 repeated string moves of 8, 16
// and 32 bits, ascending addresses, every copy starting again at offset 0 of
// both blocks (the block addresses are fixed before the loop).  Nothing else is done between the copies: no alignment step,
// no check, no clearing of the destination.  The timing lies with the caller.
//
// Segments are not emulated: buf2 is a flat pointer, to the stand-in PC's
// A000:0000 window or to a heap block.

#include "copybench/copy.h"

#include <cstddef>

#if !defined(__x86_64__)
#error "copybench moves memory with x86-64 string instructions"
#endif

uint8_t* buf1 = nullptr;
uint8_t* buf2 = nullptr;

namespace {

// Ascending string moves.  The direction flag is clear at every call by the
// ABI and compiled code never sets it; clearing it here states the
// routines' own requirement rather than relying on that.
inline void ClearDirection() { asm volatile("cld" ::: "cc"); }

} // namespace

void CopyBytes() {
    const uint8_t* const from = buf1;
    uint8_t* const to = buf2;
    ClearDirection();
    for (int frame = 0; frame < kFrames; ++frame) {
        const uint8_t* source = from;
        uint8_t* destination = to;
        std::size_t count = kCopyBytes;
        asm volatile("rep movsb"
                     : "+D"(destination), "+S"(source), "+c"(count)
                     :
                     : "memory");
    }
}

void CopyWords() {
    const uint8_t* const from = buf1;
    uint8_t* const to = buf2;
    ClearDirection();
    for (int frame = 0; frame < kFrames; ++frame) {
        const uint8_t* source = from;
        uint8_t* destination = to;
        std::size_t count = kCopyBytes / 2;
        asm volatile("rep movsw"
                     : "+D"(destination), "+S"(source), "+c"(count)
                     :
                     : "memory");
    }
}

void CopyDwords() {
    const uint8_t* const from = buf1;
    uint8_t* const to = buf2;
    ClearDirection();
    for (int frame = 0; frame < kFrames; ++frame) {
        const uint8_t* source = from;
        uint8_t* destination = to;
        std::size_t count = kCopyBytes / 4;
        asm volatile("rep movsl"
                     : "+D"(destination), "+S"(source), "+c"(count)
                     :
                     : "memory");
    }
}
