// The PCX picture format: the 128-byte header, field by field, and the
// run-length code in both directions.  Shared by every reader and writer of
// PCX files in the project; it does no file I/O of its own.
//
// Run-length code: a byte of 192..255 is a count byte (its low 6 bits a count
// n) followed by a value that stands n times; any other byte stands for
// itself.  A run is at most 63 bytes; a single value of 192 or more is
// written as 193 and the value.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pcx {

constexpr int kHeaderBytes = 128;
constexpr int kPaletteTrailerBytes = 768;   // 256 colours, 8-bit red, green, blue
constexpr uint8_t kPaletteMarker = 12;      // the byte written just before the trailer
constexpr uint8_t kManufacturer = 10;
constexpr uint8_t kEncodingRle = 1;
constexpr uint8_t kCountFlag = 0xC0;        // both top bits set: a count byte
constexpr int kMaxRun = 63;

struct Header {
    uint8_t manufacturer = kManufacturer;
    uint8_t version = 5;
    uint8_t encoding = kEncodingRle;
    uint8_t bitsPerPixel = 8;
    uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    uint16_t hres = 0, vres = 0;
    uint8_t palette16[48] = {};
    uint8_t reserved = 0;
    uint8_t planes = 1;
    uint16_t bytesPerLine = 0;
    uint16_t paletteInfo = 0;
    uint8_t filler[58] = {};
};

// A trailer component (0..255) reduced to the DAC's range 0..63.
constexpr uint8_t ReduceToDac(uint8_t component) { return static_cast<uint8_t>(component >> 2); }

// Header fields to and from the 128 bytes of a file, little-endian.
void PackHeader(const Header& header, uint8_t out[kHeaderBytes]);
Header UnpackHeader(const uint8_t in[kHeaderBytes]);

// Width and height of the picture window, xmax - xmin + 1 and
// ymax - ymin + 1, as the signed 16-bit values a reader computes.
int16_t WindowWidth(const Header& header);
int16_t WindowHeight(const Header& header);

// The bytes of one run of `count` (1..63) copies of `value`: returns how many
// of out[0..1] it filled (1 for a lone value below 192, else 2).  Both bytes
// are stored either way, without a branch: a row's runs are short and of
// unforeseeable length, and a mispredicted jump per run costs more than the
// run's own bytes.
inline int RunBytes(uint8_t value, int count, uint8_t out[2]) {
    const unsigned lone = (count == 1) & (value < kCountFlag);
    // The count byte and the value; for a lone value, the value alone.
    const unsigned bytes = ((kCountFlag + static_cast<unsigned>(count)) | (value << 8u)) >> (lone << 3);
    out[0] = static_cast<uint8_t>(bytes);
    out[1] = static_cast<uint8_t>(bytes >> 8);
    return 2 - static_cast<int>(lone);
}

// Bit k of the result is set where data[base + k] starts a new stretch of
// equal bytes, that is differs from the byte before it; the first byte of the
// data and bytes at or past `length` give no bit.  Whole blocks of 64 are
// compared sixteen bytes at a time where the machine has SSE2.
inline uint64_t StretchStarts(const uint8_t* data, size_t base, size_t length) {
    uint64_t starts = 0;
#if defined(__SSE2__)
    if (base + 64 <= length) {
        for (size_t k = 0; k < 64; k += 16) {
            const size_t at = base + k;
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            const __m128i before = at == 0 ? _mm_slli_si128(here, 1)
                                           : _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at - 1));
            const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, before)));
            starts |= static_cast<uint64_t>(~same & 0xFFFFu) << k;
        }
        return base == 0 ? starts & ~uint64_t{1} : starts;
    }
#endif
    const size_t end = length - base < 64 ? length - base : 64;
    for (size_t k = base == 0 ? 1 : 0; k < end; ++k)
        starts |= static_cast<uint64_t>(data[base + k] != data[base + k - 1]) << k;
    return starts;
}

// Encodes `length` bytes as one sequence of runs: calls writeRun(value,
// count) for each run, count 1..63.  A run that reaches 63 is emitted and the
// next byte starts a new one even when it has the same value; the run in
// progress is emitted at the end.  Stretches of equal bytes are found from
// the bits of StretchStarts, so that finding one costs no jump that depends
// on its length.
template <class WriteRun>
void EncodeRuns(const uint8_t* data, size_t length, WriteRun&& writeRun) {
    if (length == 0) return;
    size_t start = 0;
    auto stretch = [&](size_t end) {
        const uint8_t value = data[start];
        size_t n = end - start;
        for (; n > static_cast<size_t>(kMaxRun); n -= kMaxRun) writeRun(value, kMaxRun);
        writeRun(value, static_cast<int>(n));
        start = end;
    };
    for (size_t base = 0; base < length; base += 64) {
        for (uint64_t starts = StretchStarts(data, base, length); starts != 0; starts &= starts - 1)
            stretch(base + static_cast<unsigned>(std::countr_zero(starts)));
    }
    stretch(length);
}

// The same code as bytes: stores the encoding of `length` bytes in out, which
// has room for 2 * length bytes, and returns how many it stored.
inline size_t EncodeRunBytes(const uint8_t* data, size_t length, uint8_t* out) {
    uint8_t* at = out;
    EncodeRuns(data, length, [&at](uint8_t value, int count) {
        at += static_cast<unsigned>(RunBytes(value, count, at));
    });
    return static_cast<size_t>(at - out);
}

// Decodes exactly `size` pixels into out.  nextByte() gives the file's next
// byte, or 255 at the end of the file (so that missing pixels come out as
// 255).  Runs ignore row ends; a run past the last pixel is cut off.  A count
// byte with a count of 0 or 1 gives its value once.
template <class NextByte>
void DecodeRuns(uint8_t* out, size_t size, NextByte&& nextByte) {
    size_t i = 0;
    while (i < size) {
        const uint8_t b = static_cast<uint8_t>(nextByte());
        if (b >= kCountFlag) {
            const uint8_t v = static_cast<uint8_t>(nextByte());
            size_t n = b & kMaxRun;
            if (n == 0) n = 1;
            if (n > size - i) n = size - i;
            for (size_t k = 0; k < n; ++k) out[i++] = v;
        } else {
            out[i++] = b;
        }
    }
}

} // namespace pcx
