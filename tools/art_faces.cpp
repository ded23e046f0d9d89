// The face beside the view: one head, drawn the same way five times with a
// different expression (calm, smiling, surprised, angry, winking), 50x45,
// lit from the top left.

#include "tools/art.h"

#include "tools/art_util.h"
#include "tools/noise.h"

namespace dataset {
namespace {

enum Expression { kCalm, kSmile, kSurprise, kAngry, kWink };

constexpr double kHeadX = 25.0, kHeadY = 25.5, kHeadRx = 14.5, kHeadRy = 17.5;

// Where the head's surface faces: (nx, ny) across the ellipse, nz towards
// the viewer; false outside the head.
bool HeadNormal(double x, double y, double* nx, double* ny, double* nz) {
    const double dx = (x - kHeadX) / kHeadRx, dy = (y - kHeadY) / kHeadRy;
    const double d2 = dx * dx + dy * dy;
    if (d2 > 1.0) return false;
    *nx = dx;
    *ny = dy;
    *nz = Sqrt(1.0 - d2);
    return true;
}

double SkinLevel(double nx, double ny, double nz) {
    return 3.0 + 9.0 * Clamp(-0.4 * nx - 0.35 * ny + 0.75 * nz, 0.0, 1.0);
}

// Sets a pixel of skin, shaded by the head's shape, plus `delta`.
void Skin(ShadeMap& m, int x, int y, double delta) {
    double nx, ny, nz;
    if (!HeadNormal(x + 0.5, y + 0.5, &nx, &ny, &nz)) return;
    m.Set(x, y, kSkin, SkinLevel(nx, ny, nz) + delta);
}

// A line of the given ramp and level from (x0, y0) to (x1, y1), `thick`
// pixels high.
void Stroke(ShadeMap& m, double x0, double y0, double x1, double y1, Ramp ramp, double level,
            int thick) {
    const int steps = static_cast<int>((x1 > x0 ? x1 - x0 : x0 - x1) * 2.0) + 1;
    for (int s = 0; s <= steps; ++s) {
        const double t = static_cast<double>(s) / steps;
        const double x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
        for (int k = 0; k < thick; ++k) m.Set(static_cast<int>(x), static_cast<int>(y) + k, ramp, level);
    }
}

// An eye centred on (cx, cy): white, a blue iris looking straight ahead, a
// pupil and a glint; `open` from 0 (a closed lid) to 1.4 (wide).
void Eye(ShadeMap& m, double cx, double cy, double open) {
    if (open <= 0.0) {
        // Closed: the lid's curve, lashes down.
        for (int x = static_cast<int>(cx) - 3; x <= static_cast<int>(cx) + 3; ++x) {
            const double u = (x + 0.5 - cx) / 3.0;
            const int y = static_cast<int>(cy + 0.6 - 0.8 * (1.0 - u * u));
            m.Set(x, y, kWood, 2.0);
            Skin(m, x, y - 1, -1.5);
        }
        return;
    }
    const double rx = 3.2, ry = 1.6 * open;
    for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y)
        for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            const double d = dx * dx + dy * dy;
            if (d > 1.0) {
                if (d < 1.7) Skin(m, x, y, -1.8);              // the socket's shade
                continue;
            }
            const double ix = x + 0.5 - cx, iy = y + 0.5 - cy;
            const double id = ix * ix + iy * iy;
            if (id < 0.8)
                m.SetIndex(x, y, kBlack);                      // pupil
            else if (id < 3.3)
                m.Set(x, y, kBlue, 8.0 - iy);                  // iris
            else
                m.Set(x, y, kGrey, 13.0 - (y + 0.5 < cy ? 1.5 : 0.0));
        }
    m.SetIndex(static_cast<int>(cx) - 1, static_cast<int>(cy) - 1, kWhite);
    // Upper lid line.
    for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx); ++x) {
        const double u = (x + 0.5 - cx) / rx;
        const double top = cy - ry * Sqrt(1.0 - u * u > 0.0 ? 1.0 - u * u : 0.0);
        m.Set(x, static_cast<int>(top) - 1, kWood, 2.5);
    }
}

void Brow(ShadeMap& m, double x0, double y0, double x1, double y1) {
    Stroke(m, x0, y0, x1, y1, kWood, 3.0, 2);
}

// The mouth: a curve from corner to corner whose middle sags by `sag`
// (negative: the corners rise above the middle).
void MouthLine(ShadeMap& m, double cy, double halfWidth, double sag) {
    for (int x = static_cast<int>(kHeadX - halfWidth); x <= static_cast<int>(kHeadX + halfWidth); ++x) {
        const double u = (x + 0.5 - kHeadX) / halfWidth;
        const double y = cy + sag * (1.0 - u * u);
        m.Set(x, static_cast<int>(y), kRed, 3.0);
        Skin(m, x, static_cast<int>(y) + 1, 1.8);              // lower lip catches the light
        Skin(m, x, static_cast<int>(y) + 2, -0.8);
    }
}

} // namespace

Picture DrawFace(int expression) {
    ShadeMap m(kFaceW, kFaceH);
    // Backdrop: a dark blue field, lighter behind the head.
    for (int y = 0; y < kFaceH; ++y)
        for (int x = 0; x < kFaceW; ++x) {
            const double dx = (x - 25.0) / 30.0, dy = (y - 20.0) / 30.0;
            m.Set(x, y, kBlue, 4.0 - 3.0 * (dx * dx + dy * dy) - y * 0.02);
        }
    // Shoulders and collar.
    for (int y = 38; y < kFaceH; ++y)
        for (int x = 0; x < kFaceW; ++x) {
            const double dx = (x + 0.5 - 25.0) / 24.0, dy = (y + 0.5 - 52.0) / 13.0;
            if (dx * dx + dy * dy <= 1.0) m.Set(x, y, kGreen, 5.0 - dx * 3.0 - (y - 38) * 0.1);
        }
    // Neck.
    for (int y = 36; y < kFaceH; ++y)
        for (int x = 19; x <= 30; ++x)
            if (y < 41 || (x > 20 && x < 29 && y < 42)) m.Set(x, y, kSkin, 4.0 - (x - 19) * 0.25);
    // Ears.
    for (int side = -1; side <= 1; side += 2) {
        const double ex = kHeadX + side * 14.5, ey = 27.0;
        for (int y = 22; y <= 32; ++y)
            for (int x = static_cast<int>(ex) - 3; x <= static_cast<int>(ex) + 3; ++x) {
                const double dx = (x + 0.5 - ex) / 2.6, dy = (y + 0.5 - ey) / 4.5;
                if (dx * dx + dy * dy <= 1.0) m.Set(x, y, kSkin, 6.0 - side * dx * 2.5 - dy);
            }
    }
    // The head.
    for (int y = 0; y < kFaceH; ++y)
        for (int x = 0; x < kFaceW; ++x) Skin(m, x, y, 0.0);
    // Hair: a cap over the top of the head with a fringe, strands in it.
    for (int y = 4; y < 26; ++y)
        for (int x = 8; x < 42; ++x) {
            const double dx = (x + 0.5 - kHeadX) / (kHeadRx + 1.5);
            const double dy = (y + 0.5 - (kHeadY - 1.0)) / (kHeadRy + 1.5);
            if (dx * dx + dy * dy > 1.0) continue;
            const double ax = x + 0.5 - kHeadX;
            const double fringe = 14.0 + 1.8 * Tri(ax / 6.0) + ax * ax * 0.025;
            const bool side = (ax < -11.5 || ax > 11.5) && y < 25;
            if (y + 0.5 > fringe && !side) continue;
            const double strand = Tri(ax / 2.5 + y * 0.08);
            m.Set(x, y, kWood, 3.0 + 3.5 * Clamp(-dx * 0.5 - dy * 0.6 + 0.4, 0.0, 1.0) + strand * 1.5);
        }
    // Nose: a shadow down its right side and under it, a lit ridge.
    for (int y = 25; y <= 31; ++y) {
        Skin(m, 26, y, -2.0);
        Skin(m, 24, y, 1.2);
    }
    Skin(m, 23, 32, -2.5);
    Skin(m, 24, 32, -3.5);
    Skin(m, 25, 32, -3.0);
    Skin(m, 27, 32, -2.5);

    const double eyeY = 23.0, leftX = 19.5, rightX = 31.0;
    switch (expression) {
    case kCalm:
        Brow(m, 16, 18.5, 23, 18.5);
        Brow(m, 27, 18.5, 34, 18.5);
        Eye(m, leftX, eyeY, 1.0);
        Eye(m, rightX, eyeY, 1.0);
        MouthLine(m, 36.0, 4.5, 0.3);
        break;
    case kSmile:
        Brow(m, 16, 18.5, 23, 18.0);
        Brow(m, 27, 18.0, 34, 18.5);
        Eye(m, leftX, eyeY, 0.75);
        Eye(m, rightX, eyeY, 0.75);
        MouthLine(m, 34.5, 6.0, 2.5);
        for (int k = 0; k < 3; ++k) {                          // raised cheeks
            Skin(m, 15 + k, 30, 1.5);
            Skin(m, 33 + k, 30, 1.0);
        }
        break;
    case kSurprise:
        Brow(m, 16, 16.0, 23, 15.0);
        Brow(m, 27, 15.0, 34, 16.0);
        Eye(m, leftX, eyeY, 1.45);
        Eye(m, rightX, eyeY, 1.45);
        for (int y = 33; y <= 40; ++y)
            for (int x = 21; x <= 29; ++x) {
                const double dx = (x + 0.5 - kHeadX) / 2.8, dy = (y + 0.5 - 36.5) / 3.6;
                const double d = dx * dx + dy * dy;
                if (d <= 0.55) m.SetIndex(x, y, kShadow);
                else if (d <= 1.0) m.Set(x, y, kRed, 5.0 - dy * 1.5);
            }
        break;
    case kAngry:
        Brow(m, 15, 17.0, 23, 20.5);
        Brow(m, 27, 20.5, 35, 17.0);
        Eye(m, leftX, eyeY + 0.5, 0.65);
        Eye(m, rightX, eyeY + 0.5, 0.65);
        MouthLine(m, 37.5, 5.0, -1.8);
        Skin(m, 24, 19, -2.0);                                  // a crease between the brows
        Skin(m, 25, 20, -2.0);
        Skin(m, 26, 19, -2.0);
        break;
    case kWink:
    default:
        Brow(m, 16, 19.5, 23, 20.0);
        Brow(m, 27, 16.5, 34, 17.0);
        Eye(m, leftX, eyeY, 0.0);
        Eye(m, rightX, eyeY, 1.1);
        // A wide grin: teeth under the upper lip, the mouth dark below.
        for (int y = 32; y <= 40; ++y)
            for (int x = 18; x <= 32; ++x) {
                const double u = (x + 0.5 - kHeadX) / 7.0;
                if (u < -1.0 || u > 1.0) continue;
                const double top = 34.0 - 1.5 * u * u, bottom = 34.5 + 4.0 * (1.0 - u * u);
                const double py = y + 0.5;
                if (py < top || py > bottom) continue;
                if (py < top + 1.6) m.Set(x, y, kGrey, 13.0 - ((x % 3 == 0) ? 1.5 : 0.0));
                else m.SetIndex(x, y, kShadow);
            }
        for (int x = 17; x <= 33; ++x) {
            const double u = (x + 0.5 - kHeadX) / 7.0;
            if (u < -1.2 || u > 1.2) continue;
            m.Set(x, static_cast<int>(33.5 - 1.5 * u * u), kRed, 4.0);
        }
        break;
    }
    return m.Quantize();
}

} // namespace dataset
