// Colours for the terminal's cells: the difference to the eye between two
// colours (CIELAB, CIE76 delta E), and the terminal's 256-colour palette
// (the xterm colours 16..255; the first 16 are left alone, as terminals let
// their users change them).  A screen colour the palette lacks is shown as
// the nearest of it, or, dithered, as the nearest and the one colour that
// mixed with it comes nearest, in a share from 0 to 64: the terminal shows
// the mix as a pattern of the two, which the eye blends.  The mix is taken
// in linear light, as the eye mixes the light of small dots.
//
// Not emulated: a terminal whose own palette differs from xterm's.
#pragma once

#include <cstdint>

namespace pc {

struct Lab {
    float l, a, b;
};

Lab ToLab(uint32_t rgb);                 // 0xRRGGBB, sRGB
float DeltaE(const Lab& p, const Lab& q);

// The xterm colour of palette index 16..255.
uint32_t Indexed240Rgb(int index);

// How a screen colour is shown in the 256-colour palette.
struct PaletteMix {
    uint8_t nearest = 16;   // palette index
    uint8_t other = 16;     // the second colour of the mix
    uint8_t share = 0;      // of `other`, 0..64; 0 for the nearest alone
};

// The screen's colours in the 256-colour palette, made again when the
// palette changes.
class Palette240 {
public:
    void Set(const uint8_t (*palette)[3], int colours);
    const PaletteMix& At(uint8_t index) const { return mix_[index]; }

private:
    PaletteMix mix_[256] = {};
};

// The threshold at (x, y) of an 8x8 ordered dither (Bayer) matrix, 0..63:
// a share s of the second colour shows it where s > the threshold.
int OrderedThreshold(int x, int y);

} // namespace pc
