// Module VGA: puts the adapter into mode 13h and back into text mode, owns the
// off-screen view buffer, loads the DAC from a palette file and copies small
// row-by-row pictures straight onto the screen.  The adapter itself (mode
// sets, DAC, the A000:0000 window) is the platform's; nothing here emulates
// it.  No clipping is done: callers keep their rectangles on the screen.

#include "mazewalk/vga.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mazewalk/mazewalk.h"
#include "platform/assertion.h"
#include "platform/video.h"

namespace {

constexpr int kScreenStride = 320;
constexpr int kPaletteBufferBytes = 1024;

} // namespace

void InitDisplay() {
    videoMemory = pc::VideoMemory();
    pc::SetVideoMode(pc::kMode13h);
    ScreenBuffer = static_cast<uint8_t*>(std::malloc(kViewBytes));
    if (ScreenBuffer == nullptr) {
        pc::AssertionFailed("ScreenBuffer!=NULL", "VGA", 70);
    }
}

void RestoreTextMode() {
    pc::SetVideoMode(pc::kTextMode);
}

int16_t ReadPaletteFile(const char* name, uint8_t* buffer) {
    // Registers whose bytes the file lacks come out black.
    std::memset(buffer, 0, kPaletteBufferBytes);
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        return 0;
    }
    for (int i = 0; i < kPaletteBufferBytes; ++i) {
        const int c = std::fgetc(file);
        if (c == EOF) {
            break;
        }
        buffer[i] = static_cast<uint8_t>(c);
    }
    // A file that opened but cannot be read (a directory, a failing disk)
    // counts as not opened: its colours are not known.
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    return readError ? 0 : 1;
}

void ReadPalette(const char* name, uint8_t* buffer) {
    (void)ReadPaletteFile(name, buffer);
}

void SetPalette(const uint8_t* buffer) {
    pc::SetDacBlock(0, pc::kDacRegisters, buffer);
}

void BlitToScreen(const uint8_t* image, int16_t x, int16_t y, int16_t w, int16_t h) {
#ifndef NDEBUG
    if (x < 0 || y < 0 || w < 0 || h < 0 || (w & 1) != 0 ||
        x + w > kScreenStride || y + h > 200) {
        std::fprintf(stderr, "BlitToScreen: rectangle x=%d y=%d w=%d h=%d off the screen\n",
                     x, y, w, h);
        std::abort();
    }
#endif
    uint8_t* dst = videoMemory + (kScreenStride * y + x);
    if (image == nullptr) {
        return;
    }
    // Each row is w / 2 16-bit words, copied as one block: the same bytes as
    // word after word (a picture never lies in video memory).
    const size_t rowBytes = static_cast<size_t>(w / 2) * 2;
    for (int row = 0; row < h; ++row) {
        std::memcpy(dst, image, rowBytes);
        image += w;
        dst += kScreenStride;
    }
}
