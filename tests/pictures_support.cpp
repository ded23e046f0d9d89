// Helpers for the picture tests (see pictures_support.h).

#include "tests/pictures_support.h"

#include <stdexcept>

#include "pcxformat/pcxformat.h"

namespace pictures_test {

// Builds 8-bit PCX files in memory for the picture tests and makes one chosen malloc fail. PcxFile
// starts from PcxHeader's bytes and appends encoded rows, marker and trailer. FailAllocation only
// arms a size and a skip count, which __wrap_malloc checks on each call until the failure happens
// or CancelAllocationFailure clears the size.
ScratchDir::ScratchDir() : cwd_(path()) {
    if (!cwd_.entered()) throw std::runtime_error("cannot work in a scratch directory");
}

Bytes PcxHeader(uint16_t xmin, uint16_t ymin, uint16_t xmax, uint16_t ymax) {
    pcx::Header h;
    h.xmin = xmin;
    h.ymin = ymin;
    h.xmax = xmax;
    h.ymax = ymax;
    // The window's bounds are inclusive: 0 to 319 gives 320 bytes. An odd width stays odd, with no
    // padding byte.
    h.bytesPerLine = static_cast<uint16_t>(xmax - xmin + 1);
    h.paletteInfo = 1;
    Bytes out(pcx::kHeaderBytes);
    pcx::PackHeader(h, out.data());
    return out;
}

Bytes PcxFile(int width, int height, const Bytes& pixels, const Bytes& trailer) {
    Bytes out = PcxHeader(0, 0, static_cast<uint16_t>(width - 1), static_cast<uint16_t>(height - 1));
    for (int y = 0; y < height; ++y) {
        // Each row is encoded on its own, so no run crosses a row's end.
        pcx::EncodeRuns(pixels.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width),
                        [&out](uint8_t value, int count) {
                            uint8_t run[2];
                            const int n = pcx::RunBytes(value, count, run);
                            out.insert(out.end(), run, run + n);
                        });
    }
    out.push_back(pcx::kPaletteMarker);
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

Bytes DistinctTrailer() {
    Bytes t(768);
    for (int i = 0; i < 256; ++i) {
        t[3 * i] = static_cast<uint8_t>(i);
        t[3 * i + 1] = static_cast<uint8_t>(255 - i);
        t[3 * i + 2] = static_cast<uint8_t>((i * 7) & 0xFF);
    }
    return t;
}

namespace {
size_t failSize = 0;
int failSkip = 0;
} // namespace

void FailAllocation(size_t size, int skip) {
    failSize = size;
    failSkip = skip;
}

void CancelAllocationFailure() { failSize = 0; }

} // namespace pictures_test

extern "C" void* __real_malloc(size_t size);

extern "C" void* __wrap_malloc(size_t size) {
    using pictures_test::failSize;
    using pictures_test::failSkip;
    // Size 0 means disarmed. With skip 2, two matching calls pass and the third fails.
    if (failSize != 0 && size == failSize) {
        if (failSkip == 0) {
            failSize = 0;
            return nullptr;
        }
        --failSkip;
    }
    return __real_malloc(size);
}
