// The desktop icon; see icon.h.  The corridor is two units wide and high and
// five long; each wall picture covers two units.

#include "tools/icon.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/art.h"
#include "tools/palette.h"

namespace dataset {
namespace {

// Casts one ray per pixel from an eye on the corridor's axis, with walls, floor and ceiling one
// unit away, colours the pixel from the nearest surface and darkens it by distance. WriteIconPng
// refuses unknown sides, draws the icon in memory before it opens the file, then lets libpng write
// the indices with their palette. Failures from there on meet in one cleanup path, which deletes
// the partial file.
constexpr double kLength = 5.0;    // the door's distance

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// A palette index darkened by `steps` shades within its ramp (the fixed
// colours below 16 stay as they are).
uint8_t Darken(uint8_t index, int steps) {
    if (index < 16) return index;
    // Index 37 is ramp 2, shade 5. The difference can go below zero, as with index 33 and 5 steps,
    // so this relies on Shade to take negative levels.
    return Shade(static_cast<Ramp>(index / 16), index % 16 - steps);
}

uint8_t Texel(const Picture& wall, double u, double v) {
    // A coordinate of exactly 1.0 would land one texel past the edge; the clamp keeps it on the
    // last one.
    const int x = Clamp(static_cast<int>(u * kWallSide), 0, kWallSide - 1);
    const int y = Clamp(static_cast<int>(v * kWallSide), 0, kWallSide - 1);
    return wall.At(x, y);
}

// The cast truncates towards zero, so this suits only values of zero or more, such as the
// distances passed here.
double Fraction(double v) { return v - static_cast<double>(static_cast<int>(v)); }

} // namespace

bool IconSideKnown(int side) {
    for (const int known : kIconSides)
        if (side == known) return true;
    return false;
}

Picture DrawIcon(int side) {
    const Picture brick = DrawWall(kWallBrick);
    const Picture door = DrawWall(kWallDoor);
    Picture icon(side, side, kBlack);
    const double half = side / 2.0;
    // A black frame of 2 pixels in 128, at least one.
    const int frame = side >= 64 ? side / 64 : 1;
    for (int y = frame; y < side - frame; ++y) {
        for (int x = frame; x < side - frame; ++x) {
            // The ray through the pixel's centre: (u, v, 1), v down.
            const double u = (x + 0.5 - half) / half;
            const double v = (y + 0.5 - half) / half;
            const double au = u < 0 ? -u : u;
            const double av = v < 0 ? -v : v;
            // Distance at which the ray meets a side wall; 1e9 stands for a ray that runs parallel
            // to it and avoids dividing by zero.
            const double toSide = au > 0 ? 1.0 / au : 1e9;
            const double toFlat = av > 0 ? 1.0 / av : 1e9;
            uint8_t colour = 0;
            double t = 0;
            // Only rays with both |u| and |v| up to 0.2 reach the door. At u = 0.1 the hit is 0.5
            // right of centre, 0.75 across the picture.
            if (kLength <= toSide && kLength <= toFlat) {
                t = kLength;
                colour = Texel(door, (u * t + 1.0) / 2.0, (v * t + 1.0) / 2.0);
            } else if (toSide <= toFlat) {
                t = toSide;
                // Depth runs along the picture, which repeats every two units: t = 3 samples its
                // middle column.
                colour = Texel(brick, Fraction(t / 2.0), (v * t + 1.0) / 2.0);
            } else {
                t = toFlat;
                // Adding 2 keeps the sideways part positive, so truncation acts as floor and the
                // squares left and right of the centre differ. At t = 2.5 and u * t = -0.4 the sum
                // is 2 + 1 = 3, odd, giving shade 10.
                const int cell = static_cast<int>(t) + static_cast<int>(u * t + 2.0);
                colour = v > 0 ? Shade(kStone, 8 + (cell & 1) * 2) : Shade(kSteel, 5);
            }
            icon.At(x, y) = Darken(colour, static_cast<int>(t * 1.1));
        }
    }
    return icon;
}

bool WriteIconPng(const std::string& path, int side, std::string* error) {
    if (!IconSideKnown(side)) {
        *error = "no icon of " + std::to_string(side) + " pixels (48, 64, 128 or 256)";
        return false;
    }
    const Picture icon = DrawIcon(side);
    const Palette palette = BuildPalette();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    // Volatile because it may change between setjmp and a longjmp back; a plain local would then
    // have an indeterminate value.
    volatile bool ok = png != nullptr && info != nullptr;
    // A libpng error jumps back here with a nonzero value, which clears ok and skips the writing
    // block.
    if (ok && setjmp(png_jmpbuf(png)) != 0) ok = false;
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(side), static_cast<png_uint_32>(side), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color colours[256];
        for (int i = 0; i < 256; ++i) {
            colours[i].red = To8Bit(palette[3 * i]);
            colours[i].green = To8Bit(palette[3 * i + 1]);
            colours[i].blue = To8Bit(palette[3 * i + 2]);
        }
        png_set_PLTE(png, info, colours, 256);
        png_write_info(png, info);
        for (int y = 0; y < side; ++y)
            png_write_row(png, &icon.pixels[static_cast<size_t>(y) * static_cast<size_t>(side)]);
        png_write_end(png, nullptr);
    }
    // Either struct may have failed to be created, hence the null cases.
    png_destroy_write_struct(png == nullptr ? nullptr : &png, info == nullptr ? nullptr : &info);
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        *error = "cannot write " + path;
        std::remove(path.c_str());
    }
    return ok;
}

} // namespace dataset
