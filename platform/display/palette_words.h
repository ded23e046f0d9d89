// The screen's palette as a table of 32-bit words, one a palette index, for
// the displays that turn the screen's indices into colours by table.
// Indices beyond the palette's colours are opaque black.  Green is always
// in bits 8 to 15 and alpha in the top byte; red and blue go where the
// display's words keep them.
#pragma once

#include <cstdint>

#include "platform/media/screen_view.h"

namespace pc {

enum class WordOrder {
    kArgb,   // red in bits 16 to 23 (SDL's ARGB8888)
    kAbgr,   // red in the low byte: R, G, B, A in memory (a canvas's RGBA)
};

inline void PaletteWords(const ScreenView& screen, WordOrder order, uint32_t (&words)[256]) {
    const int red = order == WordOrder::kArgb ? 16 : 0;
    const int blue = 16 - red;
    for (int i = 0; i < 256; ++i) {
        words[i] = 0xFF000000u;
        if (i >= screen.colours) continue;
        const uint8_t* c = screen.palette[i];
        words[i] |= static_cast<uint32_t>(c[0]) << red | static_cast<uint32_t>(c[1]) << 8 |
                    static_cast<uint32_t>(c[2]) << blue;
    }
}

} // namespace pc
