// Wall pictures of fittings and built surfaces: wooden planks, riveted
// metal, glazed tiles, a door, a bookshelf, a grate, pipes and a warning
// panel.  Each is 64x64 and tiles side by side.

#include "tools/art_walls.h"

#include "tools/art_util.h"
#include "tools/noise.h"

namespace dataset {
namespace {

// Wood grain for the planks and the door: long vertical streaks with
// darker growth lines, in ramp `ramp` around `tone`.
double Grain(int x, int y, double tone, uint32_t seed) {
    const double streak = FractalNoise(x, y * 0.125, 4, 3, 64, 64, seed);
    const double lines = Tri(streak * 7.0 + x * 0.05);
    double level = tone + (streak - 0.5) * 3.5;
    if (lines < 0.18) level -= 1.6;
    return level;
}

} // namespace

ShadeMap WallPlanks() {
    ShadeMap m(64, 64);
    Rng rng(0x91A2);
    // Four upright planks of 16 columns with dark grooves between them, a
    // rail along the top and a skirting board along the bottom.
    for (int p = 0; p < 4; ++p) {
        const int x0 = 16 * p;
        const double tone = 7.0 + (rng.Unit() - 0.5) * 2.0;
        for (int y = 0; y < 64; ++y)
            for (int x = x0; x < x0 + 16; ++x)
                m.Set(x, y, kWood, Grain(x, y, tone, 0x91A3u + static_cast<uint32_t>(p)));
        for (int y = 0; y < 64; ++y) {
            m.Set(x0, y, kWood, 1.5);
            m.AddLevel(x0 + 1, y, 1.2);
            m.AddLevel(x0 + 15, y, -1.5);
        }
        // A knot somewhere on the plank.
        const double kx = x0 + 5 + rng.Range(0, 6), ky = 14 + rng.Range(0, 36);
        for (int y = static_cast<int>(ky) - 4; y <= static_cast<int>(ky) + 4; ++y)
            for (int x = static_cast<int>(kx) - 3; x <= static_cast<int>(kx) + 3; ++x) {
                const double dx = (x + 0.5 - kx) / 2.6, dy = (y + 0.5 - ky) / 3.8;
                const double d = dx * dx + dy * dy;
                if (d < 0.35) m.Set(x, y, kWood, 2.5);
                else if (d < 1.0) m.AddLevel(x, y, -1.5 * (1.0 - d) - 0.5);
            }
        // Nails near the rails.
        for (int ny : {8, 55}) {
            m.Set(x0 + 7, ny, kSteel, 10.0);
            m.Set(x0 + 8, ny, kSteel, 6.0);
            m.Set(x0 + 7, ny + 1, kSteel, 5.0);
            m.Set(x0 + 8, ny + 1, kWood, 2.0);
        }
    }
    for (int x = 0; x < 64; ++x) {
        for (int y = 0; y < 5; ++y) m.Set(x, y, kWood, Grain(y * 3, x, 5.5, 0x91A8u));
        for (int y = 58; y < 64; ++y) m.Set(x, y, kWood, Grain(y * 3, x, 4.5, 0x91A9u));
    }
    Bevel(m, 0, 0, 63, 4, 1, 2.0, 2.5);
    Bevel(m, 0, 58, 63, 63, 1, 2.0, 1.0);
    for (int x = 0; x < 64; ++x) m.AddLevel(x, 5, -2.0);   // shadow under the rail
    return m;
}

ShadeMap WallRivetedMetal() {
    ShadeMap m(64, 64);
    // Brushed plates of 32x32: horizontal streaks.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double brush = FractalNoise(x * 0.25, y * 1.5, 4, 3, 16, 128, 0x3E7Au);
            const int plate = (x / 32) + 2 * (y / 32);
            m.Set(x, y, kSteel, 7.5 + plate * 0.5 + (brush - 0.5) * 3.0 - (y % 32) * 0.04);
        }
    // Seams and the plates' raised edges.
    for (int py = 0; py < 64; py += 32)
        for (int px = 0; px < 64; px += 32) Bevel(m, px, py, px + 31, py + 31, 2, 2.0, 2.5);
    for (int k = 0; k < 64; ++k) {
        m.Set(k, 31, kSteel, 1.5);
        m.Set(k, 63, kSteel, 1.5);
        m.Set(31, k, kSteel, 1.5);
        m.Set(63, k, kSteel, 1.5);
    }
    // Rivets along every plate edge.
    for (int py = 0; py < 64; py += 32)
        for (int px = 0; px < 64; px += 32)
            for (int k = 0; k < 4; ++k) {
                const double along = 4.5 + 7.5 * k;
                Rivet(m, px + along + 0.5, py + 4.5, 1.7, kSteel, 9.0);
                Rivet(m, px + along + 0.5, py + 26.5, 1.7, kSteel, 9.0);
                if (k > 0) {
                    Rivet(m, px + 4.5, py + along + 0.5, 1.7, kSteel, 9.0);
                    Rivet(m, px + 26.5, py + along + 0.5, 1.7, kSteel, 9.0);
                }
            }
    // Rust streaks running down from a few rivets.
    Rng rng(0x3E7B);
    for (int s = 0; s < 6; ++s) {
        const int px = 32 * rng.Range(0, 1), py = 32 * rng.Range(0, 1);
        const int k = rng.Range(0, 3);
        const int x = px + 4 + static_cast<int>(7.5 * k) + (rng.Chance(0.5) ? 0 : 22 - static_cast<int>(7.5 * k));
        const int y = py + 7;
        const int len = rng.Range(6, 16);
        for (int d = 0; d < len; ++d) {
            const double fade = 1.0 - static_cast<double>(d) / len;
            if (HashUnit(x, y + d, 0x3E7C) < 0.85 * fade + 0.1) m.Set(x, y + d, kCopper, 3.0 + 3.0 * fade);
            if (HashUnit(x + 1, y + d, 0x3E7D) < 0.5 * fade) m.Set(x + 1, y + d, kCopper, 2.5 + 2.0 * fade);
        }
    }
    return m;
}

ShadeMap WallTiles() {
    ShadeMap m(64, 64);
    // Glazed tiles of 16x16 with grey grout: white rows, a blue band with a
    // row of small chequered tiles above it.
    for (int ty = 0; ty < 4; ++ty)
        for (int tx = 0; tx < 4; ++tx) {
            const int x0 = 16 * tx, y0 = 16 * ty;
            const bool blue = (ty == 2);
            const double tone = (blue ? 8.5 : 12.2) + (HashUnit(tx, ty, 0x711E) - 0.5) * 0.8;
            for (int y = y0; y < y0 + 15; ++y)
                for (int x = x0; x < x0 + 15; ++x) {
                    // A glossy sheen, brightest towards the top left corner.
                    const double sheen = 1.0 - ((x - x0) + (y - y0)) / 28.0;
                    double level = tone + 1.8 * sheen;
                    if (ty == 1 && y >= y0 + 8) {   // the chequered strip
                        const bool dark = (((x - x0) / 4) + ((y - y0) / 4)) % 2 == 0;
                        m.Set(x, y, dark ? kBlue : kGrey, dark ? 7.5 + sheen : 12.0 + sheen);
                        continue;
                    }
                    m.Set(x, y, blue ? kBlue : kGrey, level);
                }
            // The glint of the glaze.
            m.AddLevel(x0 + 2, y0 + 2, 2.5);
            m.AddLevel(x0 + 3, y0 + 2, 1.5);
            m.AddLevel(x0 + 2, y0 + 3, 1.5);
            for (int k = 0; k < 16; ++k) {
                m.Set(x0 + 15, y0 + k, kGrey, 6.0);
                m.Set(x0 + k, y0 + 15, kGrey, 6.0);
                m.AddLevel(x0 + 14, y0 + k, -1.2);
                m.AddLevel(x0 + k, y0 + 14, -1.2);
            }
        }
    // One cracked tile.
    Rng rng(0x711F);
    int y = 4;
    for (int x = 36; x < 46; ++x) {
        m.AddLevel(x, y, -5.0);
        y += rng.Range(0, 1);
    }
    Speckle(m, 0, 0, 63, 63, 0.8, 0x7120);
    // Dirt near the floor.
    for (int yy = 48; yy < 64; ++yy)
        for (int x = 0; x < 64; ++x) m.AddLevel(x, yy, -0.12 * (yy - 48));
    return m;
}

ShadeMap WallDoor() {
    ShadeMap m(64, 64);
    // Stone jambs and a lintel around a door of six planks.
    StoneCourses(m, 0, 63, 8, 10, 16, kStone, 7.5, 0xD00E);
    const int x0 = 9, x1 = 54, y0 = 9;
    for (int y = y0; y < 64; ++y)
        for (int x = x0; x <= x1; ++x) {
            const int plank = (x - x0) / 8;
            double level = Grain(x, y, 6.0 + (plank % 3) * 0.6, 0xD00Fu);
            if ((x - x0) % 8 == 0) level = 1.5;                 // gaps between the planks
            if ((x - x0) % 8 == 1) level += 1.0;
            m.Set(x, y, kWood, level);
        }
    // The opening is recessed: shadow along the top and the left jamb.
    for (int x = x0; x <= x1; ++x) {
        m.AddLevel(x, y0, -3.5);
        m.AddLevel(x, y0 + 1, -2.0);
    }
    for (int y = y0; y < 64; ++y) {
        m.AddLevel(x0, y, -3.0);
        m.AddLevel(x0 + 1, y, -1.5);
        m.Set(x0 - 1, y, kStone, 11.0);                        // lit jamb edge
        m.Set(x1 + 1, y, kStone, 3.0);
    }
    for (int x = x0 - 1; x <= x1 + 1; ++x) m.Set(x, y0 - 1, kStone, 3.0);
    // Iron bands with bolts.
    for (int band : {17, 51}) {
        for (int y = band; y < band + 4; ++y)
            for (int x = x0 + 1; x <= x1; ++x)
                m.Set(x, y, kSteel, 5.0 + (y == band ? 3.0 : 0.0) - (y == band + 3 ? 2.0 : 0.0));
        for (int p = 0; p < 6; ++p) Rivet(m, x0 + 4.5 + 8 * p, band + 2.0, 1.3, kSteel, 10.0);
    }
    // A ring pull on a round plate, and the keyhole below it.
    Rivet(m, 47.0, 35.0, 3.2, kGold, 8.0);
    for (int y = 35; y < 46; ++y)
        for (int x = 41; x < 54; ++x) {
            const double dx = x + 0.5 - 47.0, dy = y + 0.5 - 40.0;
            const double d = dx * dx + dy * dy;
            if (d >= 12.0 && d <= 22.0) m.Set(x, y, kGold, 11.0 - dy * 0.6 - dx * 0.3);
        }
    m.SetIndex(47, 45, kBlack);
    m.SetIndex(47, 46, kBlack);
    m.SetIndex(47, 47, kBlack);
    return m;
}

ShadeMap WallBookshelf() {
    ShadeMap m(64, 64);
    Rng rng(0xB00C);
    constexpr Ramp kCovers[7] = {kRed, kBlue, kGreen, kWood, kPurple, kTan, kBrick};
    // Shelf boards at rows 0, 21, 42, 61; books stand on the boards.
    const int boards[4] = {0, 21, 42, 61};
    for (int b = 0; b < 4; ++b)
        for (int y = boards[b]; y < boards[b] + 3 && y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                m.Set(x, y, kTan, Grain(x, y, 6.0, 0xB00Du) + (y == boards[b] ? 2.0 : 0.0) -
                                      (y == boards[b] + 2 ? 2.5 : 0.0));
    for (int s = 0; s < 3; ++s) {
        const int top = boards[s] + 3, bottom = boards[s + 1] - 1;
        // The back of the case.
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < 64; ++x) m.Set(x, y, kWood, 1.5 + (y - top) * 0.05);
        int x = 0;
        while (x < 62) {
            const int w = rng.Range(3, 6);
            if (rng.Chance(0.08)) {            // a gap on the shelf
                x += w;
                continue;
            }
            const int h = (bottom - top + 1) - rng.Range(0, 5);
            const Ramp cover = kCovers[rng.Range(0, 6)];
            const double tone = 6.5 + (rng.Unit() - 0.5) * 3.0;
            const int bw = (x + w > 64) ? 64 - x : w;
            for (int yy = bottom - h + 1; yy <= bottom; ++yy)
                for (int xx = x; xx < x + bw; ++xx) {
                    // A rounded spine: brightest just left of its middle.
                    const double u = (xx - x + 0.5) / bw;
                    const double round = 1.0 - (u - 0.4) * (u - 0.4) * 5.0;
                    m.Set(xx, yy, cover, tone + 3.0 * round);
                }
            // Gilt bands near the top and bottom of the spine.
            if (bw >= 4 && rng.Chance(0.7)) {
                for (int xx = x + 1; xx < x + bw - 1; ++xx) {
                    m.Set(xx, bottom - h + 3, kGold, 10.0);
                    m.Set(xx, bottom - 2, kGold, 8.0);
                }
            }
            for (int yy = bottom - h + 1; yy <= bottom; ++yy) m.AddLevel(x + bw - 1, yy, -2.0);
            x += w;
        }
        // Shadow under the board above.
        for (int xx = 0; xx < 64; ++xx) {
            m.AddLevel(xx, top, -2.5);
            m.AddLevel(xx, top + 1, -1.2);
        }
    }
    return m;
}

ShadeMap WallGrate() {
    ShadeMap m(64, 64);
    // A dark recess behind bars, in a bolted steel frame.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double depth = FractalNoise(x, y, 16, 2, 64, 64, 0x62A7u);
            m.Set(x, y, kGrey, 0.8 + depth * 1.6 + (63 - y) * 0.01);
        }
    auto bar = [&](int x, int y, double across, double width) {
        const double u = across / width;                       // -1..1
        const double round = 1.0 - u * u;
        m.Set(x, y, kSteel, 3.0 + 8.0 * round - u * 2.0);
    };
    // Uprights 4 wide every 8 columns, cross bars 3 high at rows 20 and 42.
    for (int y = 5; y < 59; ++y)
        for (int b = 0; b < 7; ++b) {
            const double cx = 9.5 + 7.5 * b + 0.5;
            for (int x = static_cast<int>(cx) - 2; x <= static_cast<int>(cx) + 1; ++x) bar(x, y, x + 0.5 - cx, 2.0);
            m.AddLevel(static_cast<int>(cx) + 2, y, -0.8);   // shadow on the recess
        }
    for (int cross : {20, 42})
        for (int x = 5; x < 59; ++x)
            for (int y = cross - 1; y <= cross + 1; ++y) bar(x, y, y + 0.5 - (cross + 0.5), 1.6);
    // The frame.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (x < 5 || x > 58 || y < 5 || y > 58)
                m.Set(x, y, kSteel, 7.0 + (FractalNoise(x, y, 8, 2, 64, 64, 0x62A8u) - 0.5) * 2.0);
    Bevel(m, 0, 0, 63, 63, 2, 3.0, 3.0);
    Bevel(m, 4, 4, 59, 59, 1, -3.0, -2.0);
    Rivet(m, 2.5, 2.5, 1.6, kSteel, 10.0);
    Rivet(m, 61.5, 2.5, 1.6, kSteel, 10.0);
    Rivet(m, 2.5, 61.0, 1.6, kSteel, 10.0);
    Rivet(m, 61.5, 61.0, 1.6, kSteel, 10.0);
    return m;
}

ShadeMap WallPipes() {
    ShadeMap m(64, 64);
    // Stained concrete.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double n = FractalNoise(x, y, 16, 4, 64, 64, 0x919Eu);
            m.Set(x, y, kGrey, 6.0 + (n - 0.5) * 4.0 + (HashUnit(x, y, 0x919F) - 0.5) * 1.5);
        }
    struct PipeRun {
        double cx, radius;
        Ramp ramp;
        int joints[2];
    };
    const PipeRun pipes[3] = {
        {11.0, 5.0, kCopper, {14, 46}},
        {29.0, 3.0, kSteel, {24, 56}},
        {47.0, 6.5, kCopper, {8, 38}},
    };
    for (const PipeRun& p : pipes) {
        for (int y = 0; y < 64; ++y) {
            // Wall shadow to the right of the pipe.
            for (int x = static_cast<int>(p.cx + p.radius); x < static_cast<int>(p.cx + p.radius) + 3; ++x)
                m.AddLevel(x, y, -2.0);
            bool joint = false;
            for (int j : p.joints) joint = joint || (y >= j && y < j + 4);
            const double r = p.radius + (joint ? 1.5 : 0.0);
            for (int x = static_cast<int>(p.cx - r) - 1; x <= static_cast<int>(p.cx + r) + 1; ++x) {
                const double u = (x + 0.5 - p.cx) / r;
                if (u < -1.0 || u > 1.0) continue;
                // A cylinder lit from the left: highlight a third of the way in.
                const double z = Sqrt(1.0 - u * u);
                double level = 2.0 + 8.5 * z - 3.0 * u;
                if (joint) level += (y % 4 == 0) ? 2.0 : ((y % 4 == 3) ? -2.5 : 0.0);
                m.Set(x, y, p.ramp, level);
            }
        }
    }
    // A bracket holding all three pipes.
    for (int y = 30; y < 33; ++y)
        for (int x = 0; x < 64; ++x)
            if (m.RampAt(x, y) == kGrey) m.Set(x, y, kSteel, y == 30 ? 9.0 : (y == 31 ? 6.5 : 3.5));
    // Verdigris on the copper.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (m.RampAt(x, y) == kCopper && FractalNoise(x, y, 8, 2, 64, 64, 0x91A0u) > 0.74 &&
                HashUnit(x, y, 0x91A2) < 0.6)
                m.Set(x, y, kGreen, 4.0 + HashUnit(x, y, 0x91A1) * 3.0);
    return m;
}

ShadeMap WallHazard() {
    ShadeMap m(64, 64);
    // Yellow and black diagonal stripes on a bolted steel panel.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool yellow = ((x + y) / 8) % 2 == 0;
            const double wear = FractalNoise(x, y, 8, 3, 64, 64, 0x4A2Au);
            if (yellow)
                m.Set(x, y, kGold, 9.5 + (wear - 0.5) * 3.0);
            else
                m.Set(x, y, kGrey, 1.0 + (wear - 0.5) * 1.5);
            if (wear > 0.72) m.Set(x, y, kSteel, 6.0 + (wear - 0.72) * 12.0);   // paint worn off
        }
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (x < 4 || x > 59 || y < 4 || y > 59)
                m.Set(x, y, kSteel, 7.5 + (HashUnit(x, y, 0x4A2B) - 0.5) * 1.5);
    Bevel(m, 0, 0, 63, 63, 2, 2.5, 3.0);
    Bevel(m, 4, 4, 59, 59, 1, -3.0, -2.0);
    for (int k = 0; k < 4; ++k) {
        const double c = 2.0 + 20.0 * k;
        Rivet(m, c, 2.0, 1.4, kSteel, 10.0);
        Rivet(m, c, 61.5, 1.4, kSteel, 10.0);
    }
    // Scratches.
    Rng rng(0x4A2C);
    for (int s = 0; s < 10; ++s) {
        int x = rng.Range(6, 50), y = rng.Range(6, 57);
        const int len = rng.Range(3, 9);
        for (int k = 0; k < len; ++k) m.AddLevel(x + k, y - k / 3, 2.5);
    }
    return m;
}

} // namespace dataset
