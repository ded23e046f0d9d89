// The data set's palette: fixed colours and shaded ramps.

#include "tools/palette.h"

namespace dataset {
namespace {

struct Rgb {
    int r, g, b;
};

// Fixed colours 0..15: the viewer fills the ceiling with index 0 (a dark
// blue-grey) and the floor with index 8 (a brown-grey).
constexpr Rgb kFixed[16] = {
    {13, 14, 20},  // 0 ceiling
    {0, 0, 0},     // 1 black
    {6, 6, 7},     // 2 shadow
    {63, 63, 63},  // 3 white
    {63, 12, 8},   // 4 lamp red
    {12, 60, 16},  // 5 lamp green
    {63, 46, 8},   // 6 lamp amber
    {16, 52, 63},  // 7 lamp cyan
    {27, 22, 16},  // 8 floor
    {24, 5, 4},    // 9 lamp red, off
    {4, 20, 6},    // 10 lamp green, off
    {24, 16, 3},   // 11 lamp amber, off
    {4, 16, 22},   // 12 lamp cyan, off
    {19, 20, 26},  // 13 ceiling, lit
    {33, 28, 21},  // 14 floor, lit
    {63, 61, 50},  // 15 cream highlight
};

// The middle colour of each ramp (ramp 1 first); step 9 of 0..15 is close
// to it, darker steps fall towards black, lighter ones towards white.
constexpr Rgb kRampBase[kRamps] = {
    {40, 40, 42},  // grey
    {40, 37, 32},  // stone
    {44, 18, 12},  // brick
    {34, 20, 10},  // wood
    {50, 38, 22},  // tan
    {54, 44, 24},  // sand
    {24, 34, 12},  // moss
    {30, 36, 42},  // steel
    {52, 26, 10},  // copper
    {12, 24, 54},  // blue
    {50, 8, 10},   // red
    {60, 46, 8},   // gold
    {58, 40, 30},  // skin
    {34, 14, 46},  // purple
    {10, 44, 20},  // green
};

int Clamp63(int v) { return v < 0 ? 0 : (v > 63 ? 63 : v); }

// Component c of step s: 10% of the base at step 0 rising linearly to the
// base at t = 0.62, then 60% of the way to full intensity at step 15.
// Computed in integers (per mille) so that the result is exact everywhere.
int RampComponent(int base, int s) {
    const int t = s * 1000 / 15;                    // 0..1000
    int v1000;
    if (t <= 620) {
        v1000 = base * (100 + 900 * t / 620);       // base * f, f in per mille
    } else {
        v1000 = base * 1000 + (63 - base) * 600 * (t - 620) / 380;
    }
    return Clamp63((v1000 + 500) / 1000);
}

bool SameColour(const Palette& p, int a, int b) {
    return p[3 * a] == p[3 * b] && p[3 * a + 1] == p[3 * b + 1] && p[3 * a + 2] == p[3 * b + 2];
}

} // namespace

Palette BuildPalette() {
    Palette p{};
    for (int i = 0; i < 16; ++i) {
        p[3 * i] = static_cast<uint8_t>(kFixed[i].r);
        p[3 * i + 1] = static_cast<uint8_t>(kFixed[i].g);
        p[3 * i + 2] = static_cast<uint8_t>(kFixed[i].b);
    }
    for (int r = 0; r < kRamps; ++r) {
        for (int s = 0; s < kShades; ++s) {
            const int i = 16 * (r + 1) + s;
            p[3 * i] = static_cast<uint8_t>(RampComponent(kRampBase[r].r, s));
            p[3 * i + 1] = static_cast<uint8_t>(RampComponent(kRampBase[r].g, s));
            p[3 * i + 2] = static_cast<uint8_t>(RampComponent(kRampBase[r].b, s));
        }
    }
    // Dark steps of neighbouring ramps can round to the same colour; nudge a
    // later duplicate one step in blue (then green) until it is unique, so
    // that a picture's colours name its indices unambiguously.
    for (int i = 1; i < 256; ++i) {
        int tries = 0;
        for (int j = 0; j < i; ++j) {
            if (!SameColour(p, i, j)) continue;
            const int channel = 3 * i + ((tries / 2) % 2 == 0 ? 2 : 1);
            const int step = (tries % 2 == 0) ? 1 : -1;
            p[channel] = static_cast<uint8_t>(Clamp63(p[channel] + step * (1 + tries / 4)));
            ++tries;
            j = -1;   // compare again from the start
        }
    }
    return p;
}

} // namespace dataset
