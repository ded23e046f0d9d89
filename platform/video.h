// The VGA adapter as the programs see it through the video BIOS and its
// memory window.
//
//   mode 03h  80x25 colour text.  Its text is not emulated: programs print
//             to standard output instead.
//   mode 13h  320x200, 256 colours: one byte per pixel, a palette index, in
//             rows of 320 bytes at the start of the A000:0000 window
//             (64000 bytes).  Colours come from the 256 DAC registers,
//             6 bits (0..63) per component.
//   mode 12h  640x480, 16 colours (the graphics library's mode): one colour
//             index 0..15 per pixel, shown as the standard EGA/VGA colours.
//             Its planar memory is not emulated; the screen is a buffer of
//             640x480 indices.
//
// Setting a graphics mode clears its screen to colour 0; setting mode 13h
// also loads the mode's default DAC colours.  Leaving a graphics mode for
// mode 03h writes the screenshot, when one was asked for.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

constexpr uint8_t kTextMode = 0x03;
constexpr uint8_t kMode13h = 0x13;
constexpr uint8_t kMode12h = 0x12;

constexpr int kMode13hWidth = 320;
constexpr int kMode13hHeight = 200;
constexpr int kMode13hStride = 320;        // bytes from one row to the next
constexpr int kMode13hBytes = 64000;
constexpr int kVideoWindowBytes = 65536;   // A000:0000 to A000:FFFF

constexpr int kMode12hWidth = 640;
constexpr int kMode12hHeight = 480;

constexpr int kDacRegisters = 256;
constexpr uint8_t kDacMax = 63;            // 6-bit DAC components

// Video BIOS, set video mode (INT 10h, AH = 00h).
void SetVideoMode(uint8_t mode);
uint8_t VideoMode();

// Video BIOS, set a block of DAC registers (INT 10h, AX = 1012h): count
// registers from first, three bytes (red, green, blue) each; components are
// taken modulo 64, as the DAC keeps 6 bits.
void SetDacBlock(int first, int count, const uint8_t* rgb);
std::array<uint8_t, 3> DacRegister(int index);

// The A000:0000 memory window, 65536 bytes; in mode 13h its first 64000
// bytes are the screen.
uint8_t* VideoMemory();

// The 640x480 screen of mode 12h, one colour index per byte, rows of 640.
uint8_t* HighResScreen();

// The standard 16 EGA/VGA colours as 8-bit red, green, blue.
extern const uint8_t kEgaColours[16][3];

} // namespace pc
