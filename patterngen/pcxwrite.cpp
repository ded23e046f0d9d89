// Saving the 640x480, 16-colour screen as a four-plane PCX file.  The rows
// are read from the graphics library a row at a time (getpixelrow) and split
// into their planes eight pixels at a time.  Every byte goes to pcxFile
// through one fputc; each is checked, and so is the final flush, so that a
// full disk is noticed; after a failed write the file is emptied, as every
// other failure of the program leaves it.
//
// Not done here: closing the stream (the program's exit does), any palette
// trailer, pictures of other sizes.

#include "patterngen/pcxwrite.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/graphics.h"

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
// the file is opened anew, empty, for the exit to close.
void EmptyPcxOutput() {
    std::fclose(pcxFile);
    pcxFile = std::fopen(pcxName, "wb");
    if (pcxFile == nullptr) (void)truncate(pcxName, 0);
}

void PutByte(uint8_t b) {
    if (std::fputc(b, pcxFile) == EOF && pcxWriteError == 0)
        pcxWriteError = errno != 0 ? errno : EIO;
}

// The four planes of one row of 640 colour indices, plane p in bytes 80p to
// 80p + 79: the byte of pixels 8i to 8i + 7 holds bit p of each, pixel 8i in
// the most significant bit (bitMask).  Eight pixels go at a time: the bits p
// of the eight bytes, one in each byte, are gathered into the top byte by
// one multiplication, whose partial products never meet.
void SplitPlanes(const unsigned char* pixels, uint8_t* planes) {
    constexpr uint64_t kLowBits = 0x0101010101010101u;
    constexpr uint64_t kGather = 0x8040201008040201u;   // byte k's bit to bit 63 - k
    for (int i = 0; i < kPlaneBytes; ++i) {
        const unsigned char* p = pixels + 8 * i;
        uint64_t eight = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&eight, p, sizeof eight);
        } else {
            for (int k = 0; k < 8; ++k) eight |= static_cast<uint64_t>(p[k]) << (8 * k);
        }
        static_assert(kPlanes == 4);
        planes[i] = static_cast<uint8_t>(((eight & kLowBits) * kGather) >> 56);
        planes[kPlaneBytes + i] = static_cast<uint8_t>((((eight >> 1) & kLowBits) * kGather) >> 56);
        planes[2 * kPlaneBytes + i] = static_cast<uint8_t>((((eight >> 2) & kLowBits) * kGather) >> 56);
        planes[3 * kPlaneBytes + i] = static_cast<uint8_t>((((eight >> 3) & kLowBits) * kGather) >> 56);
    }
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

void EncodeRow(const uint8_t* data, uint16_t length) {
    pcx::EncodeRuns(data, length, [](uint8_t value, int count) { WriteRun(value, count); });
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
