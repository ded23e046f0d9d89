// One character cell fitted with a block symbol; see terminal_cell_fit.h.

#include "platform/display/terminal/terminal_cell_fit.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The bits set, counted in parallel (without the processor's own count,
// which not every x86-64 has).
constexpr int Ones(uint64_t m) {
    m = m - ((m >> 1) & 0x5555555555555555ULL);
    m = (m & 0x3333333333333333ULL) + ((m >> 2) & 0x3333333333333333ULL);
    m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((m * 0x0101010101010101ULL) >> 56);
}

constexpr uint64_t kUpperLeft = Rows(0, 3) & Cols(0, 3), kUpperRight = Rows(0, 3) & Cols(4, 7);
constexpr uint64_t kLowerLeft = Rows(4, 7) & Cols(0, 3), kLowerRight = Rows(4, 7) & Cols(4, 7);

// What a shape covers, as a difference of two of a cell's sums (FitCell):
// 0 nothing, 1 + i the rows up to row i, 9 + i the columns up to column i,
// 17 to 20 the quadrants (upper left, upper right, lower left, lower
// right), 21 the upper left and lower right together.
constexpr int kCovers = 22;

struct Cover {
    int plus, minus;
};

constexpr Cover RowsCover(int first, int last) { return {1 + last, first}; }
constexpr Cover ColsCover(int first, int last) { return {9 + last, first == 0 ? 0 : 8 + first}; }
constexpr Cover QuadrantCover(int quadrant) { return {17 + quadrant, 0}; }

// Each shape once, drawn by `ch` (its foreground covering `mask`) and, where
// a block element has the inverse, by `inverted` with the colours swapped.
struct Shape {
    uint64_t mask;
    uint32_t ch, inverted;
    int plus, minus;          // what it covers
    double inside, outside;   // 1 / the samples each part covers
};

constexpr Shape Make(uint64_t mask, uint32_t ch, uint32_t inverted, Cover cover) {
    return {mask, ch, inverted, cover.plus, cover.minus, 1.0 / Ones(mask), 1.0 / (64 - Ones(mask))};
}

constexpr Shape kShapes[] = {
    Make(Rows(0, 3), 0x2580, 0x2584, RowsCover(0, 3)),          // upper half, lower half
    Make(Cols(0, 3), 0x258C, 0x2590, ColsCover(0, 3)),          // left half, right half
    Make(kUpperLeft, 0x2598, 0x259F, QuadrantCover(0)),         // one quadrant, the other three
    Make(kUpperRight, 0x259D, 0x2599, QuadrantCover(1)),
    Make(kLowerLeft, 0x2596, 0x259C, QuadrantCover(2)),
    Make(kLowerRight, 0x2597, 0x259B, QuadrantCover(3)),
    Make(kUpperLeft | kLowerRight, 0x259A, 0x259E, {21, 0}),    // the diagonals
    Make(Rows(7, 7), 0x2581, 0, RowsCover(7, 7)),               // lower eighths
    Make(Rows(6, 7), 0x2582, 0, RowsCover(6, 7)),
    Make(Rows(5, 7), 0x2583, 0, RowsCover(5, 7)),
    Make(Rows(3, 7), 0x2585, 0, RowsCover(3, 7)),
    Make(Rows(2, 7), 0x2586, 0, RowsCover(2, 7)),
    Make(Rows(1, 7), 0x2587, 0x2594, RowsCover(1, 7)),          // seven eighths, the upper eighth
    Make(Cols(0, 0), 0x258F, 0, ColsCover(0, 0)),               // left eighths
    Make(Cols(0, 1), 0x258E, 0, ColsCover(0, 1)),
    Make(Cols(0, 2), 0x258D, 0, ColsCover(0, 2)),
    Make(Cols(0, 4), 0x258B, 0, ColsCover(0, 4)),
    Make(Cols(0, 5), 0x258A, 0, ColsCover(0, 5)),
    Make(Cols(0, 6), 0x2589, 0x2595, ColsCover(0, 6)),          // seven eighths, the right eighth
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

// The samples (8 rows of 8) equal to `value`, as a mask.
uint64_t SamplesOf(const uint64_t* rows, uint8_t value) {
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi8(static_cast<char>(value));
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + 2 * i));
        mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(two, want)))) << (16 * i);
    }
    return mask;
#else
    constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    uint64_t mask = 0;
    for (int w = 0; w < 8; ++w) {
        const uint64_t x = rows[w] ^ (kOnes * value);
        const uint64_t zero = ~(((x & ~kHigh) + ~kHigh) | x) & kHigh;   // each zero byte's high bit
        mask |= (((zero >> 7) * 0x0102040810204080ULL) >> 56) << (8 * w);
    }
    return mask;
#endif
}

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
    uint64_t leftHalf[8], rightHalf[8], col[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int y = 0; y < 8;) {
        int times = 1;
        while (y + times < 8 && rows[y + times] == rows[y]) ++times;
        uint64_t v[8];
        for (int x = 0; x < 8; ++x) v[x] = palette.Packed(samples[y * 8 + x]);
        const uint64_t l = v[0] + v[1] + v[2] + v[3], r = v[4] + v[5] + v[6] + v[7];
        for (int t = 0; t < times; ++t) leftHalf[y + t] = l, rightHalf[y + t] = r;
        for (int x = 0; x < 8; ++x) col[x] += v[x] * static_cast<uint64_t>(times);
        y += times;
    }
    // What each shape covers: prefix sums of rows and columns, quadrants.
    uint64_t covers[kCovers];
    covers[0] = 0;
    uint64_t rowsSoFar = 0, colsSoFar = 0;
    for (int i = 0; i < 8; ++i) {
        rowsSoFar += leftHalf[i] + rightHalf[i];
        colsSoFar += col[i];
        covers[1 + i] = rowsSoFar;
        covers[9 + i] = colsSoFar;
    }
    covers[17] = leftHalf[0] + leftHalf[1] + leftHalf[2] + leftHalf[3];
    covers[18] = rightHalf[0] + rightHalf[1] + rightHalf[2] + rightHalf[3];
    covers[19] = leftHalf[4] + leftHalf[5] + leftHalf[6] + leftHalf[7];
    covers[20] = rightHalf[4] + rightHalf[5] + rightHalf[6] + rightHalf[7];
    covers[21] = covers[17] + covers[20];
    const uint64_t total = rowsSoFar;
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
            const uint64_t in = covers[shape.plus] - covers[shape.minus];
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
    // The cell's colours, where each is, and of them the one nearest each
    // part's samples.
    const uint64_t mask = best != nullptr ? best->mask : 0;
    uint8_t colour[kCellSamples];
    uint64_t where[kCellSamples];
    int k = 0;
    for (uint64_t left = ~uint64_t{0}; left != 0; ++k) {
        colour[k] = samples[__builtin_ctzll(left)];
        where[k] = SamplesOf(rows, colour[k]);
        left &= ~where[k];
    }
    uint8_t partColour[2][kCellSamples];
    int count[2][kCellSamples];
    int n[2] = {0, 0};
    for (int j = 0; j < k; ++j) {
        const int in = Ones(where[j] & mask), out = Ones(where[j] & ~mask);
        if (out > 0) partColour[0][n[0]] = colour[j], count[0][n[0]++] = out;
        if (in > 0) partColour[1][n[1]] = colour[j], count[1][n[1]++] = in;
    }
    const uint8_t bg = n[0] == 1 ? partColour[0][0] : Nearest(partColour[0], count[0], n[0], palette);
    if (best == nullptr) return {' ', bg, bg};
    const uint8_t fg = n[1] == 1 ? partColour[1][0] : Nearest(partColour[1], count[1], n[1], palette);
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
