// Saving the 640x480, 16-colour screen as a four-plane PCX file.  Every byte
// goes to pcxFile through one fputc; each is checked, and so is the final
// flush, so that a full disk is noticed; after a failed write the file is
// emptied, as every other failure of the program leaves it.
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
        std::memset(rowBuffer, 0, sizeof rowBuffer);
        for (int x = 0; x < kScreenWidth; ++x) {
            const unsigned c = pc::getpixel(x, y);
            const uint8_t m = static_cast<uint8_t>(bitMask[x % 8]);
            const int i = x / 8;
            for (int p = 0; p < kPlanes; ++p)
                if ((c >> p) & 1u) rowBuffer[kPlaneBytes * p + i] |= m;
        }
        EncodeRow(rowBuffer, kRowBytes);
    }
    if (std::fflush(pcxFile) != 0 && pcxWriteError == 0) pcxWriteError = errno != 0 ? errno : EIO;
    if (pcxWriteError != 0) EmptyPcxOutput();
}
