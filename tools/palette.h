// The data set's 256 colours: a block of fixed colours (the viewer's ceiling
// at index 0 and floor at index 8, black, white, indicator lamps) and fifteen
// shaded ramps of sixteen steps, dark to light, one per material colour.
// Every picture of the set is drawn in these indices.  Colours are 6-bit DAC
// intensities (0..63); no two indices share a colour.
#pragma once

#include <array>
#include <cstdint>

namespace dataset {

using Palette = std::array<uint8_t, 768>;   // red, green, blue per index, 0..63

// Fixed colours.
constexpr uint8_t kCeiling = 0;
constexpr uint8_t kBlack = 1;
constexpr uint8_t kShadow = 2;
constexpr uint8_t kWhite = 3;
constexpr uint8_t kLampRed = 4;
constexpr uint8_t kLampGreen = 5;
constexpr uint8_t kLampAmber = 6;
constexpr uint8_t kLampCyan = 7;
constexpr uint8_t kFloor = 8;
constexpr uint8_t kLampRedOff = 9;
constexpr uint8_t kLampGreenOff = 10;
constexpr uint8_t kLampAmberOff = 11;
constexpr uint8_t kLampCyanOff = 12;

// Ramp r holds indices 16 r .. 16 r + 15, darkest first.
enum Ramp : uint8_t {
    kGrey = 1,    // neutral grey: tiles, concrete, lead
    kStone,       // warm grey: stone blocks, mortar, marble
    kBrick,       // brick red
    kWood,        // dark brown wood
    kTan,         // light wood, parchment
    kSand,        // ochre sandstone
    kMoss,        // olive moss
    kSteel,       // blue-grey steel
    kCopper,      // copper, rust
    kBlue,        // blue glaze and glass
    kRed,         // crimson cloth and glass
    kGold,        // gold, brass, warning yellow
    kSkin,        // skin
    kPurple,      // purple glass and bindings
    kGreen,       // green glass and bindings
};
constexpr int kRamps = 15;
constexpr int kShades = 16;

// The index of step `level` of ramp r, the level clamped to 0..15.
inline uint8_t Shade(Ramp r, int level) {
    if (level < 0) level = 0;
    if (level > kShades - 1) level = kShades - 1;
    return static_cast<uint8_t>(16 * r + level);
}

Palette BuildPalette();

// A DAC intensity as the 8-bit value image files carry: v * 255 / 63, rounded.
inline uint8_t To8Bit(uint8_t v) { return static_cast<uint8_t>((v * 255 + 31) / 63); }

} // namespace dataset
