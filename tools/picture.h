// Pictures of palette indices, and the shading canvas the artwork is drawn
// on: each pixel holds a ramp and a fractional shade level (or a fixed
// index) until Quantize turns the levels into indices with an ordered 4x4
// dither, which keeps gradients smooth and tiles every 4 pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/palette.h"

namespace dataset {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;   // row by row, top row first

    Picture() = default;
    Picture(int w, int h, uint8_t fill = 0)
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}
    uint8_t& At(int x, int y) { return pixels[Offset(x, y)]; }
    uint8_t At(int x, int y) const { return pixels[Offset(x, y)]; }

private:
    size_t Offset(int x, int y) const {
#ifndef NDEBUG
        if (x < 0 || y < 0 || x >= width || y >= height) {
            std::fprintf(stderr, "Picture::At(%d, %d) outside %dx%d\n", x, y, width, height);
            std::abort();
        }
#endif
        return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    }
};

class ShadeMap {
public:
    ShadeMap(int w, int h);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Coordinates wrap around the edges, so tiling artwork can draw across
    // them freely.
    void Set(int x, int y, Ramp ramp, double level);
    void SetIndex(int x, int y, uint8_t index);
    void AddLevel(int x, int y, double delta);
    Ramp RampAt(int x, int y) const;
    double LevelAt(int x, int y) const;
    bool IsFixed(int x, int y) const;

    void FillRect(int x0, int y0, int x1, int y1, Ramp ramp, double level);   // inclusive
    void ShadeRect(int x0, int y0, int x1, int y1, double delta);             // inclusive

    Picture Quantize() const;

private:
    struct Cell {
        Ramp ramp = kGrey;
        double level = 0.0;
        int fixed = -1;            // >= 0: this index, regardless of level
    };
    Cell& CellAt(int x, int y);
    const Cell& CellAt(int x, int y) const;

    int width_, height_;
    std::vector<Cell> cells_;
};

} // namespace dataset
