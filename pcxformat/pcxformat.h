// The PCX picture format: the 128-byte header, field by field, and the
// run-length code in both directions.  Shared by every reader and writer of
// PCX files in the project; it does no file I/O of its own.
//
// Run-length code: a byte of 192..255 is a count byte (its low 6 bits a count
// n) followed by a value that stands n times; any other byte stands for
// itself.  A run is at most 63 bytes; a single value of 192 or more is
// written as 193 and the value.
#pragma once

#include <cstddef>
#include <cstdint>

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
// of out[0..1] it filled (1 for a lone value below 192, else 2).
inline int RunBytes(uint8_t value, int count, uint8_t out[2]) {
    if (count == 1 && value < kCountFlag) {
        out[0] = value;
        return 1;
    }
    out[0] = static_cast<uint8_t>(kCountFlag + count);
    out[1] = value;
    return 2;
}

// Encodes `length` bytes as one sequence of runs: calls writeRun(value,
// count) for each run, count 1..63.  A run that reaches 63 is emitted and the
// next byte starts a new one even when it has the same value; the run in
// progress is emitted at the end.
template <class WriteRun>
void EncodeRuns(const uint8_t* data, size_t length, WriteRun&& writeRun) {
    // Each stretch of equal bytes is found whole, then cut into runs of 63
    // and what is left: the same runs as counting byte by byte.
    size_t i = 0;
    while (i < length) {
        const uint8_t value = data[i];
        size_t end = i + 1;
        while (end < length && data[end] == value) ++end;
        size_t left = end - i;
        for (; left >= static_cast<size_t>(kMaxRun); left -= kMaxRun) writeRun(value, kMaxRun);
        if (left != 0) writeRun(value, static_cast<int>(left));
        i = end;
    }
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
