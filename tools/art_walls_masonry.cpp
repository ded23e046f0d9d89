// Wall pictures of stone and brick: brick, stone blocks, cobbles, marble,
// sandstone, rough rock, a banner hung on stone and a stained-glass window.
// Each is 64x64 and tiles side by side (columns 63 and 0 meet cleanly).

#include "tools/art_walls.h"

#include <vector>

#include "tools/art_util.h"
#include "tools/noise.h"

namespace dataset {

ShadeMap WallBrick() {
    ShadeMap m(64, 64);
    Rng rng(0xB81C);
    // Courses of 8 rows, bricks 16 wide, every other course shifted by 8.
    for (int course = 0; course < 8; ++course) {
        const int top = 8 * course;
        const int shift = (course % 2) * 8;
        for (int b = 0; b < 4; ++b) {
            const int x0 = 16 * b + shift;
            double tone = 6.8 + (rng.Unit() - 0.5) * 2.6;
            if (rng.Chance(0.12)) tone -= 2.0;            // a burnt brick
            for (int y = top; y < top + 7; ++y)
                for (int x = x0; x < x0 + 15; ++x) {
                    const double n = FractalNoise(x, y, 8, 3, 64, 64, 0xB81Du);
                    m.Set(x, y, kBrick, tone + (n - 0.5) * 2.4);
                }
            Bevel(m, x0, top, x0 + 14, top + 6, 1, 1.6, 1.8);
            // Mortar: the joint column and the row under the course.
            for (int y = top; y < top + 8; ++y) m.Set(x0 + 15, y, kStone, 8.5);
            for (int x = x0; x < x0 + 16; ++x) m.Set(x, top + 7, kStone, 8.0);
            m.AddLevel(x0 + 15, top, -1.5);                  // shadow under the brick above
            for (int x = x0; x < x0 + 15; ++x) m.AddLevel(x, top + 7, -1.2);
        }
    }
    Speckle(m, 0, 0, 63, 63, 1.6, 0xB81E);
    // Grime rising from the floor.
    for (int y = 40; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            m.AddLevel(x, y, -1.8 * (y - 40) / 24.0 * FractalNoise(x, y, 16, 2, 64, 64, 0xB81Fu));
    return m;
}

ShadeMap WallStoneBlocks() {
    ShadeMap m(64, 64);
    StoneCourses(m, 0, 63, 16, 20, 36, kStone, 8.0, 0x570E);
    // A crack wandering down one block.
    Rng rng(0x570F);
    int x = 40;
    for (int y = 18; y < 30; ++y) {
        m.AddLevel(x, y, -3.5);
        m.AddLevel(x + 1, y, 1.0);
        x += rng.Range(-1, 1);
    }
    return m;
}

ShadeMap WallCobbles() {
    ShadeMap m(64, 64);
    // Worley cells: one jittered point per cell of a 6x6 grid that wraps, so
    // the stones tile.  Each pixel belongs to its nearest point; the gap
    // between the two nearest points decides mortar and roundness.
    constexpr int kN = 6;
    const double cell = 64.0 / kN;
    double px[kN][kN], py[kN][kN], tone[kN][kN];
    for (int j = 0; j < kN; ++j)
        for (int i = 0; i < kN; ++i) {
            px[j][i] = (i + 0.2 + 0.6 * HashUnit(i, j, 0xC0B1)) * cell;
            py[j][i] = (j + 0.2 + 0.6 * HashUnit(i, j, 0xC0B2)) * cell;
            tone[j][i] = 8.0 + (HashUnit(i, j, 0xC0B3) - 0.5) * 4.0;
        }
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            double d1 = 1e9, d2 = 1e9, ox = 0.0, oy = 0.0;
            int bi = 0, bj = 0;
            const int ci = static_cast<int>(x / cell), cj = static_cast<int>(y / cell);
            for (int dj = -2; dj <= 2; ++dj)
                for (int di = -2; di <= 2; ++di) {
                    const int i = ((ci + di) % kN + kN) % kN, j = ((cj + dj) % kN + kN) % kN;
                    // The point's position in this neighbour's copy of the tile.
                    const double fx = px[j][i] + (ci + di - i) * cell;
                    const double fy = py[j][i] + (cj + dj - j) * cell;
                    const double dx = x + 0.5 - fx, dy = y + 0.5 - fy;
                    const double d = dx * dx + dy * dy;
                    if (d < d1) {
                        d2 = d1;
                        d1 = d;
                        bi = i;
                        bj = j;
                        ox = dx;
                        oy = dy;
                    } else if (d < d2) {
                        d2 = d;
                    }
                }
            const double edge = Sqrt(d2) - Sqrt(d1);
            const double moss = FractalNoise(x, y, 16, 3, 64, 64, 0xC0B4u);
            if (edge < 1.3) {
                if (moss > 0.55)
                    m.Set(x, y, kMoss, 4.0 + (moss - 0.55) * 12.0);
                else
                    m.Set(x, y, kStone, 2.0);
                continue;
            }
            const double round = Clamp(edge / 5.0, 0.0, 1.0);
            const double lit = -(ox + oy) / cell;            // brighter towards the top left
            m.Set(x, y, kStone, tone[bj][bi] + 3.0 * lit - 3.0 * (1.0 - round));
            if (moss > 0.62 && edge < 3.5) m.Set(x, y, kMoss, 6.0 + (moss - 0.62) * 10.0);
        }
    }
    Speckle(m, 0, 0, 63, 63, 1.4, 0xC0B5);
    return m;
}

ShadeMap WallMarble() {
    ShadeMap m(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Veins: a triangle wave across a noisy diagonal field; where it
            // comes close to zero the vein darkens.
            double turb = 0.0, w = 1.0;
            for (int o = 0, c = 32; o < 3; ++o, c /= 2, w *= 0.5) {
                const double n = ValueNoise(x, y, c, 64, 64, 0x3A7Bu + static_cast<uint32_t>(o));
                turb += w * (n > 0.5 ? n - 0.5 : 0.5 - n) * 2.0;
            }
            const double field = x / 64.0 + y / 32.0 + 0.8 * turb;
            const double t = Tri(field);                     // 0 on the vein
            double level = 12.8 + (HashUnit(x, y, 0x3A7C) - 0.5) * 0.6 + (turb - 0.5) * 1.0;
            if (t < 0.25) level -= 5.0 * (1.0 - t / 0.25);                         // the cloud round a vein
            if (t < 0.035) level -= 3.5;                                           // its dark core
            m.Set(x, y, kStone, level);
        }
    // Two slabs: a seam across the middle and one at the tile edge.
    for (int x = 0; x < 64; ++x) {
        m.Set(x, 31, kStone, 4.0);
        m.AddLevel(x, 32, 1.2);
        m.Set(x, 63, kStone, 4.0);
    }
    for (int y = 0; y < 64; ++y) {
        m.Set(0, y, kStone, 5.0);
        m.AddLevel(1, y, 1.0);
    }
    return m;
}

ShadeMap WallSandstone() {
    ShadeMap m(64, 64);
    // Five courses of long blocks with soft, weathered joints.
    const int tops[6] = {0, 13, 26, 39, 52, 64};
    Rng rng(0x5A4D);
    for (int c = 0; c < 5; ++c) {
        int x = rng.Range(0, 63);
        const int first = x;
        std::vector<int> joints;
        while (true) {
            joints.push_back(x);
            const int len = rng.Range(22, 38);
            if (x + len > first + 64 - 20) break;
            x += len;
        }
        for (size_t j = 0; j < joints.size(); ++j) {
            const int bx0 = joints[j];
            const int bx1 = (j + 1 < joints.size() ? joints[j + 1] : first + 64) - 1;
            const double tone = 8.5 + (rng.Unit() - 0.5) * 2.4;
            for (int y = tops[c]; y < tops[c + 1]; ++y)
                for (int xx = bx0; xx <= bx1; ++xx) {
                    // Horizontal strata and a fine grain.
                    const double strata = ValueNoise(xx * 0.25, y, 4, 16, 256, 0x5A4Eu);
                    const double grain = FractalNoise(xx, y, 8, 3, 64, 64, 0x5A4Fu);
                    double level = tone + (strata - 0.5) * 2.2 + (grain - 0.5) * 2.0;
                    const int fromLeft = xx - bx0, fromRight = bx1 - xx;
                    const int fromTop = y - tops[c], fromBottom = tops[c + 1] - 1 - y;
                    if (fromTop == 0) level += 1.5;
                    if (fromLeft == 0) level += 0.8;
                    if (fromBottom <= 1) level -= fromBottom == 0 ? 4.5 : 2.0;
                    if (fromRight <= 1) level -= fromRight == 0 ? 4.5 : 1.8;
                    m.Set(xx, y, kSand, level);
                }
        }
    }
    // Erosion pits.
    for (int k = 0; k < 40; ++k) {
        const int x = rng.Range(0, 63), y = rng.Range(0, 63);
        m.AddLevel(x, y, -2.5);
        m.AddLevel(x + 1, y + 1, 1.0);
    }
    Speckle(m, 0, 0, 63, 63, 1.0, 0x5A50);
    return m;
}

ShadeMap WallRock() {
    ShadeMap m(64, 64);
    auto height = [](int x, int y) { return FractalNoise(x, y, 16, 4, 64, 64, 0x40C4u); };
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double h = height(x, y);
            // Lit from the top left: the slope towards the light brightens.
            const double slope = height(x - 1, y - 1) - height(x + 1, y + 1);
            double level = 6.5 + (h - 0.5) * 6.0 + slope * 40.0;
            // Cracks where a second noise crosses its middle.
            const double c = ValueNoise(x, y * 0.7, 8, 64, 64, 0x40C5u);
            const double ridge = c > 0.5 ? c - 0.5 : 0.5 - c;
            if (ridge < 0.025) level -= 4.0;
            m.Set(x, y, kStone, level - (h > 0.64 ? 1.5 : 0.0));
        }
    Speckle(m, 0, 0, 63, 63, 2.0, 0x40C6);
    return m;
}

ShadeMap WallBanner() {
    ShadeMap m(64, 64);
    StoneCourses(m, 0, 63, 16, 20, 36, kStone, 7.5, 0xBA77);
    const int x0 = 18, x1 = 45, y0 = 7, y1 = 57;
    auto inside = [&](int x, int y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        // Swallow-tailed bottom: a notch rising 9 rows into the cloth.
        if (y > y1 - 9) {
            const double dx = x + 0.5 - (x0 + x1 + 1) / 2.0;
            if ((dx < 0 ? -dx : dx) < (y - (y1 - 9)) * 1.2) return false;
        }
        return true;
    };
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (!inside(x, y)) continue;
            // Folds across the cloth.
            const double fold = Tri((x - x0) / 9.0 + 0.25);
            double level = 5.5 + 3.5 * fold;
            if (x - x0 < 2 || x1 - x < 2 || !inside(x, y + 2)) {
                m.Set(x, y, kGold, 7.0 + 3.0 * fold);            // gold trim
                continue;
            }
            m.Set(x, y, kRed, level);
        }
    // The emblem: a gold diamond with a red heart and a gold centre.
    const double cx = 31.5, cy = 27.0;
    for (int y = y0 + 3; y <= y1 - 10; ++y)
        for (int x = x0 + 3; x <= x1 - 3; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double d = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) * 0.8;
            if (d <= 10.0 && d > 6.0) m.Set(x, y, kGold, 12.0 - (dx + dy) * 0.25);
            if (d <= 2.5) m.Set(x, y, kGold, 13.0 - (dx + dy) * 0.3);
        }
    // The rod and its knobs.
    for (int x = x0 - 4; x <= x1 + 4; ++x) {
        m.Set(x, y0 - 3, kWood, 9.0);
        m.Set(x, y0 - 2, kWood, 6.0);
        m.Set(x, y0 - 1, kWood, 3.5);
    }
    Rivet(m, x0 - 4.5, y0 - 1.5, 2.2, kGold, 10.0);
    Rivet(m, x1 + 5.5, y0 - 1.5, 2.2, kGold, 10.0);
    // The banner's shadow on the wall, to its right and below.
    for (int y = y0; y <= y1 + 2; ++y)
        for (int x = x0 + 2; x <= x1 + 3; ++x)
            if (!inside(x, y) && inside(x - 2, y - 2)) m.AddLevel(x, y, -3.0);
    return m;
}

ShadeMap WallWindow() {
    ShadeMap m(64, 64);
    StoneCourses(m, 0, 63, 16, 20, 36, kStone, 7.0, 0x61A5);
    // An arched opening: straight sides below the springing line, a round
    // head above it.
    const double cx = 31.5, spring = 29.0, radius = 22.0;
    const int left = 10, right = 53, bottom = 58;
    auto inWindow = [&](int x, int y, double inset) {
        const double px = x + 0.5, py = y + 0.5;
        if (px < left + inset || px > right + 1 - inset || py > bottom + 1 - inset) return false;
        if (py >= spring) return true;
        const double dx = px - cx, dy = py - spring;
        return dx * dx + dy * dy <= (radius - inset) * (radius - inset);
    };
    constexpr Ramp kPanes[8] = {kBlue, kBlue, kRed, kGold, kBlue, kGreen, kPurple, kRed};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            if (!inWindow(x, y, 0.0)) continue;
            if (!inWindow(x, y, 2.0)) {
                m.Set(x, y, kStone, 11.0);                    // the moulding
                continue;
            }
            // Diamond quarries between lead cames.
            const int u = x + y, v = x - y + 64;
            if (u % 9 == 0 || v % 9 == 0 || (x == 31 || x == 32)) {
                m.SetIndex(x, y, (x == 31 || x == 32) ? Shade(kStone, 9) : kShadow);
                continue;
            }
            const int pu = u / 9, pv = v / 9;
            const Ramp ramp = kPanes[Hash(pu, pv, 0x61A6) % 8];
            // Light from behind: brightest in the middle of the window.
            const double dx = (x + 0.5 - cx) / 22.0, dy = (y + 0.5 - 34.0) / 28.0;
            const double glow = 1.0 - (dx * dx + dy * dy);
            const double level = 7.0 + 5.0 * glow + (HashUnit(x, y, 0x61A7) - 0.5) * 1.5;
            m.Set(x, y, ramp, level);
        }
    // Shadow of the moulding on the stone, and a sill.
    for (int x = left - 1; x <= right + 2; ++x) {
        m.Set(x, bottom + 1, kStone, 12.0);
        m.Set(x, bottom + 2, kStone, 9.0);
        m.Set(x, bottom + 3, kStone, 3.0);
    }
    return m;
}

} // namespace dataset
