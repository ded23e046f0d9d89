// The 320x200 backdrop: a steel console with a bezel around the view
// opening (column 20, row 40, 240x120), a bezel around the face window
// (column 266, row 133, 50x45), the title on an engraved plate, lamps, a
// speaker grille and the key help.  The openings themselves are black; the
// viewer draws over them.

#include "tools/art.h"

#include <string>

#include "tools/art_util.h"
#include "tools/font.h"
#include "tools/noise.h"

namespace dataset {
namespace {

constexpr const char* kTitle = "Mazewalk";
constexpr const char* kHelp = "ARROWS: WALK   +/-: SCALE   ESC: QUIT";

// A lamp: a lit or dark glass dome in a steel ring.
void Lamp(ShadeMap& m, int cx, int cy, uint8_t glass) {
    for (int y = cy - 4; y <= cy + 4; ++y)
        for (int x = cx - 4; x <= cx + 4; ++x) {
            const int dx = x - cx, dy = y - cy;
            const int d = dx * dx + dy * dy;
            if (d <= 6) m.SetIndex(x, y, glass);
            else if (d <= 17) m.Set(x, y, kSteel, 6.0 - (dx + dy) * 0.7);
        }
    m.SetIndex(cx - 1, cy - 1, kWhite);
}

// A bezel of `width` pixels around the opening (x0, y0)..(x1, y1): raised
// outside, falling into the opening, whose edge is a dark lip.
void Bezel(ShadeMap& m, int x0, int y0, int x1, int y1, int width) {
    for (int k = 1; k <= width; ++k) {
        const double f = static_cast<double>(k) / width;
        for (int x = x0 - k; x <= x1 + k; ++x) {
            m.Set(x, y0 - k, kSteel, 4.0 + 6.0 * f);           // top face lit from above
            m.Set(x, y1 + k, kSteel, 10.5 - 6.0 * f);          // bottom face towards the light
        }
        for (int y = y0 - k + 1; y <= y1 + k - 1; ++y) {
            m.Set(x0 - k, y, kSteel, 3.5 + 5.0 * f);
            m.Set(x1 + k, y, kSteel, 11.0 - 5.0 * f);
        }
    }
    for (int x = x0 - 1; x <= x1 + 1; ++x) {
        m.SetIndex(x, y0 - 1, kShadow);
    }
    for (int y = y0 - 1; y <= y1 + 1; ++y) m.SetIndex(x0 - 1, y, kShadow);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) m.SetIndex(x, y, kBlack);
}

} // namespace

Picture DrawBackdrop() {
    ShadeMap m(kBackdropW, kBackdropH);
    // Brushed steel, a little darker towards the bottom.
    for (int y = 0; y < kBackdropH; ++y)
        for (int x = 0; x < kBackdropW; ++x) {
            const double brush = FractalNoise(x * 0.2, y * 1.5, 4, 3, 64, 512, 0xBAC0u);
            m.Set(x, y, kSteel, 7.0 + (brush - 0.5) * 2.2 - y * 0.008);
        }
    // The console's outer edge and its corner screws.
    Bevel(m, 0, 0, kBackdropW - 1, kBackdropH - 1, 3, 2.5, 3.0);
    for (int cx : {7, 312})
        for (int cy : {7, 192}) {
            Rivet(m, cx + 0.5, cy + 0.5, 2.6, kSteel, 9.0);
            m.Set(cx - 1, cy, kSteel, 3.0);                     // the screw's slot
            m.Set(cx, cy, kSteel, 3.0);
            m.Set(cx + 1, cy, kSteel, 3.0);
        }
    // A raised panel behind the lamps and the grille.
    Bevel(m, 268, 6, 313, 124, 2, 1.5, 2.0);

    // The title, in gold on a sunken plate above the view.
    const int scale = 3;
    const std::string title = kTitle;
    const int tw = TextWidth(title, scale), th = 7 * scale;
    const int tx = kViewX + kViewW / 2 - tw / 2, ty = 9;
    for (int y = ty - 5; y <= ty + th + 4; ++y)
        for (int x = tx - 10; x <= tx + tw + 9; ++x) m.Set(x, y, kSteel, 2.0 + (y - ty) * 0.03);
    Bevel(m, tx - 10, ty - 5, tx + tw + 9, ty + th + 4, 2, -3.0, -4.0);
    for (int y = 0; y < th + 3; ++y)
        for (int x = 0; x < tw + 3; ++x) {
            if (TextPixel(title, scale, x, y)) {
                // Lighter at the top of each letter row, edged at its bottom.
                const double v = 13.5 - (y % scale == scale - 1 ? 2.5 : 0.0) - y * 0.22;
                m.Set(tx + x, ty + y, kGold, v);
            } else if (TextPixel(title, scale, x - 2, y - 2)) {
                m.SetIndex(tx + x, ty + y, kBlack);             // drop shadow
            }
        }

    // Lamps to the right of the title.
    Lamp(m, 281, 20, kLampGreen);
    Lamp(m, 293, 20, kLampAmber);
    Lamp(m, 305, 20, kLampRedOff);

    // A speaker grille above the face window.
    for (int row = 0; row < 9; ++row) {
        const int y = 48 + 8 * row;
        for (int x = 276; x <= 308; ++x) {
            m.Set(x, y, kSteel, 2.0);
            m.Set(x, y + 1, kSteel, 1.0);
            m.AddLevel(x, y + 2, 2.5);
        }
        m.AddLevel(275, y, -1.5);
        m.AddLevel(275, y + 1, -1.5);
    }

    // Bezels around the two openings.
    Bezel(m, kViewX, kViewY, kViewX + kViewW - 1, kViewY + kViewH - 1, 3);
    Bezel(m, kFaceX, kFaceY, kFaceX + kFaceW - 1, kFaceY + kFaceH - 1, 3);

    // The key help, engraved below the view: dark letters with a lit lower
    // edge.
    const std::string help = kHelp;
    const int hx = kViewX + kViewW / 2 - TextWidth(help, 1) / 2, hy = 174;
    for (int y = -1; y < kGlyphH + 1; ++y)
        for (int x = -1; x < TextWidth(help, 1) + 1; ++x) {
            if (TextPixel(help, 1, x, y)) m.Set(hx + x, hy + y, kSteel, 1.5);
            else if (TextPixel(help, 1, x - 1, y - 1)) m.Set(hx + x, hy + y, kSteel, 11.0);
        }
    return m.Quantize();
}

} // namespace dataset
