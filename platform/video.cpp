// The VGA adapter: the mode register, the A000:0000 memory window, the
// 640x480 16-colour screen and the 256 six-bit DAC registers.
//
// Not emulated: text mode's character memory, VGA planes and latches, the
// CRT controller; the 16-colour mode keeps one index per byte.

#include "platform/video.h"

#include <cstring>

#include "platform/private/video_state.h"

namespace pc {

const uint8_t kEgaColours[16][3] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};

namespace {

struct Vga {
    uint8_t mode = kTextMode;
    alignas(64) uint8_t window[kVideoWindowBytes] = {};   // segment-aligned, as on the card
    alignas(64) uint8_t highRes[kMode12hWidth * kMode12hHeight] = {};
    uint8_t dac[kDacRegisters][3] = {};
};

Vga vga;

// The colours that setting mode 13h loads: the 16 EGA colours, a 16-step
// grey ramp, then a 6x6x6 colour cube; the last 8 registers black.
void LoadDefaultDac() {
    std::memset(vga.dac, 0, sizeof vga.dac);
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 3; ++k) vga.dac[i][k] = static_cast<uint8_t>(kEgaColours[i][k] >> 2);
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 3; ++k) vga.dac[16 + i][k] = static_cast<uint8_t>(i * 63 / 15);
    for (int i = 0; i < 216; ++i) {
        vga.dac[32 + i][0] = static_cast<uint8_t>((i / 36) * 63 / 5);
        vga.dac[32 + i][1] = static_cast<uint8_t>((i / 6 % 6) * 63 / 5);
        vga.dac[32 + i][2] = static_cast<uint8_t>((i % 6) * 63 / 5);
    }
}

} // namespace

void ResetVideo() {
    vga.mode = kTextMode;
    std::memset(vga.window, 0, sizeof vga.window);
    std::memset(vga.highRes, 0, sizeof vga.highRes);
    std::memset(vga.dac, 0, sizeof vga.dac);
}

void SetVideoMode(uint8_t mode) {
    if (vga.mode != kTextMode && mode == kTextMode) LeavingGraphicsMode();
    vga.mode = mode;
    if (mode == kMode13h) {
        std::memset(vga.window, 0, sizeof vga.window);
        LoadDefaultDac();
    } else if (mode == kMode12h) {
        std::memset(vga.highRes, 0, sizeof vga.highRes);
    }
}

uint8_t VideoMode() { return vga.mode; }

void SetDacBlock(int first, int count, const uint8_t* rgb) {
    for (int i = 0; i < count && first + i < kDacRegisters; ++i) {
        if (first + i < 0) continue;
        for (int k = 0; k < 3; ++k) vga.dac[first + i][k] = rgb[3 * i + k] & kDacMax;
    }
}

std::array<uint8_t, 3> DacRegister(int index) {
    const uint8_t* c = vga.dac[index & 0xFF];
    return {c[0], c[1], c[2]};
}

uint8_t* VideoMemory() { return vga.window; }

uint8_t* HighResScreen() { return vga.highRes; }

ScreenView CurrentScreenView() {
    static uint8_t palette[kDacRegisters][3];
    ScreenView view{vga.mode, 0, 0, nullptr, palette, kDacRegisters};
    if (vga.mode == kMode13h) {
        view.width = kMode13hWidth;
        view.height = kMode13hHeight;
        view.pixels = vga.window;
        for (int i = 0; i < kDacRegisters; ++i)
            for (int k = 0; k < 3; ++k)
                palette[i][k] = static_cast<uint8_t>((vga.dac[i][k] * 255 + 31) / 63);
    } else if (vga.mode == kMode12h) {
        view.width = kMode12hWidth;
        view.height = kMode12hHeight;
        view.pixels = vga.highRes;
        view.palette = kEgaColours;
        view.colours = 16;
    }
    return view;
}

} // namespace pc
