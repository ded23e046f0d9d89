// One character cell fitted with a block symbol; see terminal_cell_fit.h.

#include "platform/display/terminal/terminal_cell_fit.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/display/terminal/terminal_colour.h"

namespace pc {
namespace {

constexpr uint64_t Rows(int first, int last) {
    uint64_t m = 0;
    for (int y = first; y <= last; ++y) m |= uint64_t{0xFF} << (8 * y);
    return m;
}

constexpr uint64_t Cols(int first, int last) {
    uint64_t row = 0;
    for (int x = first; x <= last; ++x) row |= uint64_t{1} << x;
    uint64_t m = 0;
    for (int y = 0; y < 8; ++y) m |= row << (8 * y);
    return m;
}

constexpr int Ones(uint64_t m) {
    int n = 0;
    for (; m != 0; m &= m - 1) ++n;
    return n;
}

constexpr uint64_t kUpperLeft = Rows(0, 3) & Cols(0, 3), kUpperRight = Rows(0, 3) & Cols(4, 7);
constexpr uint64_t kLowerLeft = Rows(4, 7) & Cols(0, 3), kLowerRight = Rows(4, 7) & Cols(4, 7);

enum class Kind : uint8_t { kRows, kCols, kQuadrants };

// Each shape once, drawn by `ch` (its foreground covering `mask`) and, where
// a block element has the inverse, by `inverted` with the colours swapped;
// what it covers as rows or columns (first to last) or quadrants (the set
// `first`: bit 0 upper left, 1 upper right, 2 lower left, 3 lower right).
struct Shape {
    uint64_t mask;
    uint32_t ch, inverted;
    Kind kind;
    int first, last;
    double inside, outside;   // 1 / the samples each part covers
};

constexpr Shape Make(uint64_t mask, uint32_t ch, uint32_t inverted, Kind kind, int first, int last) {
    return {mask, ch, inverted, kind, first, last, 1.0 / Ones(mask), 1.0 / (64 - Ones(mask))};
}

constexpr Shape kShapes[] = {
    Make(Rows(0, 3), 0x2580, 0x2584, Kind::kRows, 0, 3),          // upper half, lower half
    Make(Cols(0, 3), 0x258C, 0x2590, Kind::kCols, 0, 3),          // left half, right half
    Make(kUpperLeft, 0x2598, 0x259F, Kind::kQuadrants, 1, 0),     // one quadrant, the other three
    Make(kUpperRight, 0x259D, 0x2599, Kind::kQuadrants, 2, 0),
    Make(kLowerLeft, 0x2596, 0x259C, Kind::kQuadrants, 4, 0),
    Make(kLowerRight, 0x2597, 0x259B, Kind::kQuadrants, 8, 0),
    Make(kUpperLeft | kLowerRight, 0x259A, 0x259E, Kind::kQuadrants, 9, 0),   // the diagonals
    Make(Rows(7, 7), 0x2581, 0, Kind::kRows, 7, 7),               // lower eighths
    Make(Rows(6, 7), 0x2582, 0, Kind::kRows, 6, 7),
    Make(Rows(5, 7), 0x2583, 0, Kind::kRows, 5, 7),
    Make(Rows(3, 7), 0x2585, 0, Kind::kRows, 3, 7),
    Make(Rows(2, 7), 0x2586, 0, Kind::kRows, 2, 7),
    Make(Rows(1, 7), 0x2587, 0x2594, Kind::kRows, 1, 7),          // seven eighths, the upper eighth
    Make(Cols(0, 0), 0x258F, 0, Kind::kCols, 0, 0),               // left eighths
    Make(Cols(0, 1), 0x258E, 0, Kind::kCols, 0, 1),
    Make(Cols(0, 2), 0x258D, 0, Kind::kCols, 0, 2),
    Make(Cols(0, 4), 0x258B, 0, Kind::kCols, 0, 4),
    Make(Cols(0, 5), 0x258A, 0, Kind::kCols, 0, 5),
    Make(Cols(0, 6), 0x2589, 0x2595, Kind::kCols, 0, 6),          // seven eighths, the right eighth
};

constexpr uint32_t kQuadrants[16] = {' ',    0x2598, 0x259D, 0x2580, 0x2596, 0x258C, 0x259E, 0x259B,
                                     0x2597, 0x259A, 0x2590, 0x259C, 0x2584, 0x2599, 0x259F, 0x2588};

// A cell nearly one colour is a space: one colour to write instead of two,
// where the symbol would leave the samples no nearer their parts' means
// than this, in squared differences of the components over the 64 samples
// (an average of about 4 a component).
constexpr double kSpaceAllowance = 64.0 * 3 * 4 * 4;

// Components packed in 16-bit lanes (red, green, blue): sums of up to 64
// samples are added lane by lane in one go, never carrying into the next.
inline uint64_t Lane(uint64_t packed, int k) { return packed >> (16 * k) & 0xFFFF; }

// Each block element U+2580..U+259F: its shape, and the element with the
// inverse shape (0 for none).
struct Element {
    uint64_t mask = 0;
    uint32_t inverted = 0;
    bool drawnInverted = false;
};

constexpr std::array<Element, 32> MakeElements() {
    std::array<Element, 32> e{};
    e[0x08] = {~uint64_t{0}, ' ', false};   // the full block
    for (const Shape& s : kShapes) {
        e[s.ch - 0x2580] = {s.mask, s.inverted, false};
        if (s.inverted != 0) e[s.inverted - 0x2580] = {~s.mask, s.ch, true};
    }
    return e;
}

constexpr std::array<Element, 32> kElements = MakeElements();

const Element* ElementOf(uint32_t ch) {
    return ch >= 0x2580 && ch <= 0x259F && kElements[ch - 0x2580].mask != 0 ? &kElements[ch - 0x2580] : nullptr;
}

// The colour of those listed (with how many samples of each) that differs
// least from them all.
uint8_t Nearest(const uint8_t* colour, const int* count, int k, const CellPalette& palette) {
    int best = 0;
    int64_t bestSum = -1;
    for (int a = 0; a < k; ++a) {
        int64_t sum = 0;
        for (int j = 0; j < k; ++j) sum += int64_t{count[j]} * palette.Distance(colour[j], colour[a]);
        if (bestSum < 0 || sum < bestSum) bestSum = sum, best = a;
    }
    return colour[best];
}

} // namespace

void CellPalette::Set(const uint8_t (*palette)[3], int colours) {
    std::array<Lab, 256> lab{};
    for (int i = 0; i < 256; ++i) {
        const uint64_t r = i < colours ? palette[i][0] : 0, g = i < colours ? palette[i][1] : 0,
                       b = i < colours ? palette[i][2] : 0;
        packed_[i] = r | g << 16 | b << 32;
        lab[static_cast<size_t>(i)] = ToLab(static_cast<uint32_t>(r << 16 | g << 8 | b));
    }
    for (size_t a = 0; a < 256; ++a) {
        for (size_t b = a; b < 256; ++b) {
            const float d = std::min(DeltaE(lab[a], lab[b]) * 64.0F + 0.5F, 65535.0F);
            distance_[a << 8 | b] = distance_[b << 8 | a] = static_cast<uint16_t>(d);
        }
    }
}

CellFit FitCell(const uint8_t* samples, const CellPalette& palette, bool blocks) {
    // Component sums: of each row's halves, and of each column.
    // A row that repeats the one above (the samples of one screen row, as
    // most are) adds what that one added.
    uint64_t rows[8];
    std::memcpy(rows, samples, sizeof rows);
    uint64_t left[8], right[8], col[8] = {0, 0, 0, 0, 0, 0, 0, 0}, v[8] = {};
    for (int y = 0; y < 8; ++y) {
        if (y == 0 || rows[y] != rows[y - 1]) {
            const uint8_t* row = samples + y * 8;
            for (int x = 0; x < 8; ++x) v[x] = palette.Packed(row[x]);
            left[y] = v[0] + v[1] + v[2] + v[3];
            right[y] = v[4] + v[5] + v[6] + v[7];
        } else {
            left[y] = left[y - 1];
            right[y] = right[y - 1];
        }
        for (int x = 0; x < 8; ++x) col[x] += v[x];
    }
    uint64_t rowsBefore[9], colsBefore[9], quadrant[4] = {0, 0, 0, 0};
    rowsBefore[0] = colsBefore[0] = 0;
    for (int i = 0; i < 8; ++i) {
        rowsBefore[i + 1] = rowsBefore[i] + left[i] + right[i];
        colsBefore[i + 1] = colsBefore[i] + col[i];
        quadrant[(i >> 2) * 2] += left[i];
        quadrant[(i >> 2) * 2 + 1] += right[i];
    }
    const uint64_t total = rowsBefore[8];
    double whole = 0, sum[3];
    for (int k = 0; k < 3; ++k) {
        sum[k] = static_cast<double>(Lane(total, k));
        whole += sum[k] * sum[k] / kCellSamples;
    }
    // The squared differences from the parts' means are the squares of the
    // samples less the score: the larger, the better the split.
    const Shape* best = nullptr;
    double bestScore = whole + kSpaceAllowance;
    if (blocks) {
        for (const Shape& shape : kShapes) {
            uint64_t in = 0;
            if (shape.kind == Kind::kRows) {
                in = rowsBefore[shape.last + 1] - rowsBefore[shape.first];
            } else if (shape.kind == Kind::kCols) {
                in = colsBefore[shape.last + 1] - colsBefore[shape.first];
            } else {
                for (int q = 0; q < 4; ++q)
                    if ((shape.first >> q & 1) != 0) in += quadrant[q];
            }
            double inside = 0, outside = 0;
            for (int k = 0; k < 3; ++k) {
                const double a = static_cast<double>(Lane(in, k)), b = sum[k] - a;
                inside += a * a;
                outside += b * b;
            }
            const double score = inside * shape.inside + outside * shape.outside;
            if (score > bestScore) bestScore = score, best = &shape;
        }
    }
    // Each part's colours, counted run by run along the rows (a row that
    // repeats the one above, as the samples of one screen row do, once).
    const uint64_t mask = best != nullptr ? best->mask : 0;
    uint8_t colour[2][kCellSamples];
    int count[2][kCellSamples];
    int k[2] = {0, 0};
    for (int y = 0; y < 8;) {
        const uint64_t parts = mask >> (8 * y) & 0xFF;
        int times = 1;
        while (y + times < 8 && rows[y + times] == rows[y] && (mask >> (8 * (y + times)) & 0xFF) == parts) ++times;
        const uint8_t* row = samples + 8 * y;
        for (int x = 0; x < 8;) {
            const int part = static_cast<int>(parts >> x & 1);
            const uint8_t c = row[x];
            int run = 1;
            while (x + run < 8 && row[x + run] == c && static_cast<int>(parts >> (x + run) & 1) == part) ++run;
            int j = 0;
            while (j < k[part] && colour[part][j] != c) ++j;
            if (j == k[part]) {
                colour[part][j] = c;
                count[part][j] = 0;
                ++k[part];
            }
            count[part][j] += run * times;
            x += run;
        }
        y += times;
    }
    const uint8_t bg = k[0] == 1 ? colour[0][0] : Nearest(colour[0], count[0], k[0], palette);
    if (best == nullptr) return {' ', bg, bg};
    const uint8_t fg = k[1] == 1 ? colour[1][0] : Nearest(colour[1], count[1], k[1], palette);
    if (fg == bg) return {' ', bg, bg};
    return {best->ch, fg, bg};
}

uint32_t InvertedSymbol(uint32_t ch) {
    if (ch == ' ') return 0x2588;
    const Element* e = ElementOf(ch);
    return e != nullptr ? e->inverted : 0;
}

bool DrawnInverted(uint32_t ch) {
    const Element* e = ElementOf(ch);
    return e != nullptr && e->drawnInverted;
}

uint64_t SymbolMask(uint32_t ch) {
    const Element* e = ElementOf(ch);
    return e != nullptr ? e->mask : 0;
}

uint32_t QuadrantSymbol(unsigned quadrants) { return kQuadrants[quadrants & 15]; }

} // namespace pc
