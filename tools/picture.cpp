// The shading canvas and its quantisation to palette indices.

#include "tools/picture.h"

namespace dataset {
namespace {

// The % operator keeps the sign of v, so -1 with n = 64 gives remainder -1 and then 63. n must be
// positive.
int Wrap(int v, int n) {
    const int r = v % n;
    return r < 0 ? r + n : r;
}

// 4x4 ordered dither thresholds, in sixteenths.
constexpr int kBayer[4][4] = {
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
};

} // namespace

ShadeMap::ShadeMap(int w, int h)
    : width_(w), height_(h), cells_(static_cast<size_t>(w) * static_cast<size_t>(h)) {}

ShadeMap::Cell& ShadeMap::CellAt(int x, int y) {
    return cells_[static_cast<size_t>(Wrap(y, height_)) * width_ + Wrap(x, width_)];
}

const ShadeMap::Cell& ShadeMap::CellAt(int x, int y) const {
    return cells_[static_cast<size_t>(Wrap(y, height_)) * width_ + Wrap(x, width_)];
}

// Resetting fixed to -1 lets the ramp and level show again after an earlier SetIndex.
void ShadeMap::Set(int x, int y, Ramp ramp, double level) {
    Cell& c = CellAt(x, y);
    c.ramp = ramp;
    c.level = level;
    c.fixed = -1;
}

// The ramp and level stay underneath, so RampAt and LevelAt still report them. Later AddLevel
// calls change that level, but Quantize does not show it while fixed is set.
void ShadeMap::SetIndex(int x, int y, uint8_t index) { CellAt(x, y).fixed = index; }

void ShadeMap::AddLevel(int x, int y, double delta) { CellAt(x, y).level += delta; }

Ramp ShadeMap::RampAt(int x, int y) const { return CellAt(x, y).ramp; }

double ShadeMap::LevelAt(int x, int y) const { return CellAt(x, y).level; }

bool ShadeMap::IsFixed(int x, int y) const { return CellAt(x, y).fixed >= 0; }

void ShadeMap::FillRect(int x0, int y0, int x1, int y1, Ramp ramp, double level) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) Set(x, y, ramp, level);
}

// Coordinates wrap cell by cell, so a rectangle wider or taller than the canvas adds delta more
// than once to the cells it overlaps.
void ShadeMap::ShadeRect(int x0, int y0, int x1, int y1, double delta) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) AddLevel(x, y, delta);
}

Picture ShadeMap::Quantize() const {
    Picture pic(width_, height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Cell& c = cells_[static_cast<size_t>(y) * width_ + x];
            if (c.fixed >= 0) {
                pic.At(x, y) = static_cast<uint8_t>(c.fixed);
                continue;
            }
            // floor(level + threshold), threshold in [0, 1): a level of 6.25
            // shows step 7 at a quarter of the pixels and step 6 elsewhere.
            const double v = c.level + (kBayer[y & 3][x & 3] + 0.5) / 16.0;
            // The cast truncates toward zero, so a negative v needs one step down to become a
            // floor: -0.3 casts to 0 and becomes -1. Shade then clamps the step to 0..15.
            int step = static_cast<int>(v);
            if (static_cast<double>(step) > v) --step;
            pic.At(x, y) = Shade(c.ramp, step);
        }
    }
    return pic;
}

} // namespace dataset
