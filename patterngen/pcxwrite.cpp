// Saving the 640x480, 16-colour screen as a four-plane PCX file.  The rows
// are read from the graphics library a row at a time (getpixelrow) and split
// into their planes 32 pixels at a time; each row's code is built in a buffer
// before it goes out.  Every byte goes to pcxFile through one fputc; each is
// checked, and so is the final flush, so that a full disk is noticed; after a
// failed write the file is emptied, as every other failure of the program
// leaves it.
//
// Not done here: closing the stream (the program's exit does), any palette
// trailer, pictures of other sizes.

#include "patterngen/pcxwrite.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/graphics.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

std::FILE* pcxFile = nullptr;
const char* pcxName = "";
int pcxWriteError = 0;

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// Colours of the header's 16-entry palette, red, green, blue.
constexpr uint8_t kPalette16[48] = {
    0,   0,   0,   128, 0,   0,   0,   128, 0,   128, 128, 0,   0,   0,   128, 128,
    0,   128, 0,   128, 128, 128, 128, 128, 192, 192, 192, 255, 0,   0,   0,   255,
    0,   255, 255, 0,   0,   0,   255, 255, 0,   255, 0,   255, 255, 255, 255, 255,
};

std::array<uint8_t, pcx::kHeaderBytes> MakeHeader() {
    pcx::Header h;
    h.manufacturer = pcx::kManufacturer;
    h.version = 5;
    h.encoding = pcx::kEncodingRle;
    h.bitsPerPixel = 1;
    h.xmin = 0;
    h.ymin = 0;
    h.xmax = kScreenWidth - 1;
    h.ymax = kScreenHeight - 1;
    h.hres = 800;
    h.vres = 600;
    std::memcpy(h.palette16, kPalette16, sizeof kPalette16);
    h.reserved = 0;
    h.planes = kPlanes;
    h.bytesPerLine = kPlaneBytes;
    h.paletteInfo = 0;
    std::array<uint8_t, pcx::kHeaderBytes> bytes{};
    pcx::PackHeader(h, bytes.data());
    return bytes;
}

// Drops the part of the picture written so far: the stream is closed first
// (its buffer goes with it, so nothing more reaches the file at exit), then
// the file is opened anew, empty, for the exit to close.  Where it cannot
// be opened again it is cut to nothing in place; where even that fails the
// part stays, and the program's message already says the file could not
// be written.
void EmptyPcxOutput() {
    std::fclose(pcxFile);
    pcxFile = std::fopen(pcxName, "wb");
    if (pcxFile == nullptr && truncate(pcxName, 0) != 0) return;
}

void PutByte(uint8_t b) {
    if (std::fputc(b, pcxFile) == EOF && pcxWriteError == 0)
        pcxWriteError = errno != 0 ? errno : EIO;
}

// The four planes of one row of 640 colour indices, plane p in bytes 80p to
// 80p + 79: the byte of pixels 8i to 8i + 7 holds bit p of each, pixel 8i in
// the most significant bit (bitMask).
//
// With SSE2, 32 pixels go at a time.  Pixels k and 16 + k share one byte,
// the first in the low nibble; the bytes are reversed within each group of
// eight, so that the mask of their sign bits holds the leftmost pixel of a
// group highest; shifting every byte left by 7 - p (3 - p for the second
// sixteen) first brings bit p to the sign.  Otherwise eight pixels go at a
// time: the bits p of the eight bytes, one in each byte, are gathered into
// the top byte by one multiplication, whose partial products never meet.
void SplitPlanes(const unsigned char* pixels, uint8_t* planes) {
    static_assert(kPlanes == 4 && kPlaneBytes % 4 == 0);
#if defined(__SSE2__)
    const __m128i nibble = _mm_set1_epi8(0x0F);
    for (int i = 0; i < kPlaneBytes; i += 4) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 8 * i));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 8 * i + 16));
        __m128i both = _mm_or_si128(_mm_and_si128(first, nibble), _mm_slli_epi16(_mm_and_si128(second, nibble), 4));
        both = _mm_or_si128(_mm_slli_epi16(both, 8), _mm_srli_epi16(both, 8));
        both = _mm_shufflelo_epi16(both, _MM_SHUFFLE(0, 1, 2, 3));
        both = _mm_shufflehi_epi16(both, _MM_SHUFFLE(0, 1, 2, 3));
        // A 16-bit shift moves bits across the bytes of a pair, but never
        // into the top bit of either byte, which is all the mask reads.  The
        // mask's low byte is the left group's, stored first.
        const auto store = [&](int p, int half, __m128i moved) {
            const uint16_t bits = static_cast<uint16_t>(_mm_movemask_epi8(moved));
            uint8_t* at = planes + p * kPlaneBytes + i + 2 * half;
            at[0] = static_cast<uint8_t>(bits);
            at[1] = static_cast<uint8_t>(bits >> 8);
        };
        store(0, 0, _mm_slli_epi16(both, 7));
        store(1, 0, _mm_slli_epi16(both, 6));
        store(2, 0, _mm_slli_epi16(both, 5));
        store(3, 0, _mm_slli_epi16(both, 4));
        store(0, 1, _mm_slli_epi16(both, 3));
        store(1, 1, _mm_slli_epi16(both, 2));
        store(2, 1, _mm_slli_epi16(both, 1));
        store(3, 1, both);
    }
#else
    constexpr uint64_t kLowBits = 0x0101010101010101u;
    constexpr uint64_t kGather = 0x8040201008040201u;   // byte k's bit to bit 63 - k
    for (int i = 0; i < kPlaneBytes; ++i) {
        const unsigned char* p = pixels + 8 * i;
        uint64_t eight = 0;
        for (int k = 0; k < 8; ++k) eight |= static_cast<uint64_t>(p[k]) << (8 * k);
        planes[i] = static_cast<uint8_t>(((eight & kLowBits) * kGather) >> 56);
        planes[kPlaneBytes + i] = static_cast<uint8_t>((((eight >> 1) & kLowBits) * kGather) >> 56);
        planes[2 * kPlaneBytes + i] = static_cast<uint8_t>((((eight >> 2) & kLowBits) * kGather) >> 56);
        planes[3 * kPlaneBytes + i] = static_cast<uint8_t>((((eight >> 3) & kLowBits) * kGather) >> 56);
    }
#endif
}

} // namespace

const std::array<uint8_t, pcx::kHeaderBytes> pcxHeader = MakeHeader();
const int16_t bitMask[8] = {128, 64, 32, 16, 8, 4, 2, 1};
uint8_t rowBuffer[kRowBytes];

void OpenPcxOutput(const char* name) {
    pcxName = name;
    pcxFile = std::fopen(name, "wb");
    if (pcxFile == nullptr) {
        std::printf("Can't open output PCX file '%s'.\n", name);
        std::exit(1);
    }
}

void WriteRun(uint8_t value, int count) {
    uint8_t bytes[2];
    const int n = pcx::RunBytes(value, count, bytes);
    for (int i = 0; i < n; ++i) PutByte(bytes[i]);
}

// A row of the picture is encoded into a buffer first and its bytes then go
// out one fputc each in a plain loop: the run-by-run writes would put an
// unforeseeable jump (one byte or two) between every run's fputc calls.
void EncodeRow(const uint8_t* data, uint16_t length) {
    if (length > kRowBytes) {
        pcx::EncodeRuns(data, length, [](uint8_t value, int count) { WriteRun(value, count); });
        return;
    }
    uint8_t code[2 * kRowBytes];
    const size_t n = pcx::EncodeRunBytes(data, length, code);
    for (size_t i = 0; i < n; ++i) PutByte(code[i]);
}

void SaveScreenPcx() {
    for (uint8_t b : pcxHeader) PutByte(b);
    for (int y = 0; y < kScreenHeight && pcxWriteError == 0; ++y) {
        SplitPlanes(pc::getpixelrow(y), rowBuffer);
        EncodeRow(rowBuffer, kRowBytes);
    }
    if (std::fflush(pcxFile) != 0 && pcxWriteError == 0) pcxWriteError = errno != 0 ? errno : EIO;
    if (pcxWriteError != 0) EmptyPcxOutput();
}
