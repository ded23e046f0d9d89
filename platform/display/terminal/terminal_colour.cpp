// Colours for the terminal's cells; see terminal_colour.h.

#include "platform/display/terminal/terminal_colour.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pc {
namespace {

// Finds, for a screen colour, the two fixed palette colours and the share of the second that
// together come closest to it. Palette240::Set runs MixFor on each distinct colour; MixFor ranks
// the palette by CIELAB distance, from a table built once, and then tries mixes in linear light.
// Linear undoes the sRGB curve, so its results lie in 0..1 and can be added as light.
// OrderedThreshold stands apart: it supplies the pattern that a share is compared with.
double Linear(double c) {
    c /= 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The divisors scale x and z to the D65 white, so 1, 1, 1 gives an l of 100 with a and b about 0.
Lab LabOfLinear(double r, double g, double b) {
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {static_cast<float>(116 * f(y) - 16), static_cast<float>(500 * (f(x) - f(y))),
            static_cast<float>(200 * (f(y) - f(z)))};
}

struct Linear3 {
    double r, g, b;
};

Linear3 LinearOf(uint32_t rgb) { return {Linear(rgb >> 16 & 0xFF), Linear(rgb >> 8 & 0xFF), Linear(rgb & 0xFF)}; }

// The 240 colours, in both forms.
struct Xterm {
    std::array<Lab, 240> lab;
    std::array<Linear3, 240> linear;
};

// Built on the first call and kept; entry i stands for palette index 16 + i, hence the 16 added
// wherever an index is stored.
const Xterm& TheXterm() {
    static const Xterm x = [] {
        Xterm t{};
        for (int i = 0; i < 240; ++i) {
            t.lab[static_cast<size_t>(i)] = ToLab(Indexed240Rgb(16 + i));
            t.linear[static_cast<size_t>(i)] = LinearOf(Indexed240Rgb(16 + i));
        }
        return t;
    }();
    return x;
}

// How many of the nearest colours are tried as the mix's second colour.
constexpr int kPartners = 16;

PaletteMix MixFor(uint32_t rgb) {
    const Xterm& x = TheXterm();
    const Lab want = ToLab(rgb);
    std::array<std::pair<float, int>, 240> order;
    for (int i = 0; i < 240; ++i) order[static_cast<size_t>(i)] = {DeltaE(want, x.lab[static_cast<size_t>(i)]), i};
    std::partial_sort(order.begin(), order.begin() + kPartners, order.end());
    const int nearest = order[0].second;
    const Linear3& a = x.linear[static_cast<size_t>(nearest)];
    // The nearest colour alone is the mark to beat. A colour that is in the palette has error 0,
    // which no mix can go below, so it stays undithered.
    PaletteMix best{static_cast<uint8_t>(16 + nearest), static_cast<uint8_t>(16 + nearest), 0};
    float bestError = order[0].first;
    auto error = [&](const Linear3& b, int share) {
        // Black and white at share 32 give a linear 0.5, which is about 188 in sRGB, not 128.
        const double s = share / 64.0;
        return DeltaE(want, LabOfLinear(a.r + (b.r - a.r) * s, a.g + (b.g - a.g) * s, a.b + (b.b - a.b) * s));
    };
    for (int k = 1; k < kPartners; ++k) {
        const int other = order[static_cast<size_t>(k)].second;
        const Linear3& b = x.linear[static_cast<size_t>(other)];
        // Coarse steps, then the best of them refined.
        int at = 0;
        float here = bestError + 1;
        for (int share = 4; share < 64; share += 4) {
            const float e = error(b, share);
            if (e < here) here = e, at = share;
        }
        // Shares between the coarse steps, kept within 1..63. The upper bound is read again on
        // each pass, so an improvement found above carries the search further.
        for (int share = std::max(at - 3, 1); share <= std::min(at + 3, 63); ++share) {
            const float e = error(b, share);
            if (e < here) here = e, at = share;
        }
        if (here < bestError) {
            bestError = here;
            best = {static_cast<uint8_t>(16 + nearest), static_cast<uint8_t>(16 + other), static_cast<uint8_t>(at)};
        }
    }
    return best;
}

constexpr std::array<uint8_t, 64> MakeOrdered() {
    std::array<uint8_t, 64> m{};
    // Each doubling: the matrix M becomes [4M, 4M+2; 4M+3, 4M+1].
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            int v = 0;
            for (int bit = 0; bit < 3; ++bit) {
                const int xb = (x >> bit) & 1, yb = (y >> bit) & 1;
                // At x = 1, y = 0 the lowest bits give 2, and two more levels make it 32; each of
                // 0..63 comes out once.
                v = v * 4 + (xb ^ yb) * 2 + yb;   // 0 2 / 3 1 at each level, coarsest last
            }
            m[static_cast<size_t>(y * 8 + x)] = static_cast<uint8_t>(v);
        }
    }
    return m;
}

} // namespace

Lab ToLab(uint32_t rgb) {
    return LabOfLinear(Linear(rgb >> 16 & 0xFF), Linear(rgb >> 8 & 0xFF), Linear(rgb & 0xFF));
}

float DeltaE(const Lab& p, const Lab& q) {
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

uint32_t Indexed240Rgb(int index) {
    static const uint32_t kLevel[6] = {0, 95, 135, 175, 215, 255};
    if (index >= 232) {
        const uint32_t g = 8 + 10 * static_cast<uint32_t>(index - 232);
        return g << 16 | g << 8 | g;
    }
    const int i = std::max(index - 16, 0);
    // Index 196 gives i = 180, so levels 5, 0, 0 and 0xFF0000. An index below 16 counts as 16,
    // black.
    return kLevel[i / 36] << 16 | kLevel[i / 6 % 6] << 8 | kLevel[i % 6];
}

void Palette240::Set(const uint8_t (*palette)[3], int colours) {
    for (int i = 0; i < 256; ++i) {
        // Entries past the given colours are black, so with 16 colours at most 17 mixes are worked
        // out.
        const uint32_t rgb = i < colours ? uint32_t{palette[i][0]} << 16 | uint32_t{palette[i][1]} << 8 | palette[i][2] : 0;
        // A colour met before in this palette is mixed the same way.
        int same = -1;
        for (int k = 0; k < i && same < 0; ++k) {
            const uint32_t was = k < colours ? uint32_t{palette[k][0]} << 16 | uint32_t{palette[k][1]} << 8 | palette[k][2] : 0;
            if (was == rgb) same = k;
        }
        mix_[i] = same >= 0 ? mix_[same] : MixFor(rgb);
    }
}

int OrderedThreshold(int x, int y) {
    static constexpr std::array<uint8_t, 64> kMatrix = MakeOrdered();
    return kMatrix[static_cast<size_t>((y & 7) * 8 + (x & 7))];
}

} // namespace pc
