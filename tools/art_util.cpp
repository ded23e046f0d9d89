// Drawing helpers shared by the artwork.

#include "tools/art_util.h"

#include <cstddef>
#include <vector>

#include "tools/noise.h"

namespace dataset {

// Small maths helpers and shading routines that draw into a caller's ShadeMap. Set lays down a
// ramp and level, while AddLevel only shifts the level already there, so base coats must come
// before bevels, shadows and speckle. StoneCourses shows that order: it fills each block, bevels
// it, draws the joints over the bevel, adds pits and speckles the whole band last.
double Frac(double u) {
    int i = static_cast<int>(u);
    // The cast truncates towards zero, so negative fractions need one step down: -0.25 gives i =
    // 0, then -1, and the result is 0.75.
    if (static_cast<double>(i) > u) --i;
    return u - i;
}

double Tri(double u) {
    const double f = Frac(u);
    return f < 0.5 ? 2.0 * f : 2.0 - 2.0 * f;
}

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

double Sqrt(double v) {
    if (v <= 0.0) return 0.0;
    // Starting at or above the root keeps r positive, so v / r never divides by zero.
    double r = v > 1.0 ? v : 1.0;
    for (int i = 0; i < 40; ++i) r = 0.5 * (r + v / r);
    return r;
}

void Speckle(ShadeMap& map, int x0, int y0, int x1, int y1, double amount, uint32_t seed) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) map.AddLevel(x, y, (HashUnit(x, y, seed) - 0.5) * amount);
}

void Bevel(ShadeMap& map, int x0, int y0, int x1, int y1, int width, double light, double dark) {
    for (int k = 0; k < width; ++k) {
        const double f = 1.0 - static_cast<double>(k) / width;
        for (int x = x0 + k; x <= x1 - k; ++x) {
            map.AddLevel(x, y0 + k, light * f);
            map.AddLevel(x, y1 - k, -dark * f);
        }
        // Starts one row in from both ends because the horizontal runs already shaded this ring's
        // corners.
        for (int y = y0 + k + 1; y <= y1 - k - 1; ++y) {
            map.AddLevel(x0 + k, y, light * f * 0.7);
            map.AddLevel(x1 - k, y, -dark * f * 0.7);
        }
    }
}

void Rivet(ShadeMap& map, double cx, double cy, double radius, Ramp ramp, double level) {
    // The 2 pixel margin leaves room for the shadow, which reaches 1.45 radii from the centre; a
    // radius above about 4.4 would clip it.
    const int x0 = static_cast<int>(cx - radius - 2), x1 = static_cast<int>(cx + radius + 2);
    const int y0 = static_cast<int>(cy - radius - 2), y1 = static_cast<int>(cy + radius + 2);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double dx = (x + 0.5 - cx) / radius, dy = (y + 0.5 - cy) / radius;
            const double d2 = dx * dx + dy * dy;
            if (d2 <= 1.0) {
                // Height of the dome above the wall, which serves as the front component of the
                // surface normal.
                const double z = Sqrt(1.0 - d2);
                // Light from the top left and a little from the front.
                const double lit = (-0.55 * dx - 0.55 * dy + 0.63 * z);
                map.Set(x, y, ramp, level + 5.0 * lit - 1.0);
            } else {
                // Shadow falling to the bottom right.
                const double sx = dx - 0.45, sy = dy - 0.45;
                if (sx * sx + sy * sy <= 1.0) map.AddLevel(x, y, -2.5);
            }
        }
    }
}

void StoneCourses(ShadeMap& map, int y0, int y1, int courseH, int minLen, int maxLen, Ramp ramp,
                  double level, uint32_t seed) {
    const int w = map.Width();
    Rng rng(seed);
    for (int top = y0; top <= y1; top += courseH) {
        const int bottom = (top + courseH - 1 < y1) ? top + courseH - 1 : y1;
        // Joints of this course: a random start, then blocks of random
        // length; the last block takes what is left of the width (at least
        // minLen, so no sliver appears at the wrap).
        std::vector<int> joints;
        int x = rng.Range(0, w - 1);
        const int first = x;
        while (true) {
            joints.push_back(x);
            const int len = rng.Range(minLen, maxLen);
            // Stopping here leaves the last block between minLen and minLen + maxLen - 1 wide.
            // With w = 64, lengths 20..36 and first = 10, a block of 30 puts a joint at 40; a
            // further 20 would pass 54, so the last block spans 40..73.
            if (x + len > first + w - minLen) break;
            x += len;
        }
        for (size_t j = 0; j < joints.size(); ++j) {
            const int bx0 = joints[j];
            const int bx1 = (j + 1 < joints.size() ? joints[j + 1] : first + w) - 1;
            const double tone = level + (rng.Unit() - 0.5) * 3.0;
            for (int yy = top; yy <= bottom; ++yy)
                for (int xx = bx0; xx <= bx1; ++xx) {
                    const double n = FractalNoise(xx, yy, 8, 3, w, 256, seed + 11u);
                    map.Set(xx, yy, ramp, tone + (n - 0.5) * 3.0);
                }
            Bevel(map, bx0, top, bx1, bottom, 2, 1.8, 2.4);
            // The joint: the block's last column and last row.
            for (int yy = top; yy <= bottom; ++yy) map.Set(bx1, yy, ramp, 2.0);
            for (int xx = bx0; xx <= bx1; ++xx) map.Set(xx, bottom, ramp, 2.0);
            // A pit or two.
            const int pits = rng.Range(0, 2);
            for (int p = 0; p < pits; ++p) {
                // Keeps px + 1 off the joint: a block 20 wide draws 2..16, and its joint is at
                // offset 19.
                const int px = bx0 + rng.Range(2, (bx1 - bx0 > 4) ? bx1 - bx0 - 3 : 2);
                const int py = top + rng.Range(2, courseH > 5 ? courseH - 4 : 2);
                map.AddLevel(px, py, -3.0);
                map.AddLevel(px + 1, py, -2.0);
                map.AddLevel(px, py + 1, 1.0);
            }
        }
    }
    Speckle(map, 0, y0, w - 1, y1, 1.6, seed + 3u);
}

} // namespace dataset
