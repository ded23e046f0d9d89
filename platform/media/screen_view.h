// The screen as a picture: what a display shows and what screenshots and
// clips are made of.  The machine fills it in; nothing that takes it knows
// where it came from.
#pragma once

#include <cstdint>

namespace pc {

// The screen as it stands at a frame boundary.
struct ScreenView {
    uint8_t mode;                   // 03h, 13h or 12h
    int width, height;              // 320x200 or 640x480; 0x0 in text mode
    const uint8_t* pixels;          // palette indices, rows of `width` bytes
    const uint8_t (*palette)[3];    // 8-bit colours for the indices
    int colours;                    // 256 or 16
};

} // namespace pc
