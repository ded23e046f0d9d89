// The screen as terminal character cells; see terminal_cells.h.

#include "platform/display/terminal/terminal_cells.h"

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

constexpr size_t kMemoSlots = size_t{1} << 15;   // 512 KB
constexpr size_t kMemoProbes = 4;

// A 64-bit hash of a cell's samples; never 0 (an empty slot).  Two sets of
// samples with one hash would share a cell: at some 32,000 kept against
// 2^64 hashes, not once in a lifetime of frames.
uint64_t HashOf(const uint64_t* words) {
    uint64_t h = 0x243F6A8885A308D3ULL;
    for (int w = 0; w < 8; ++w) {
        h = (h ^ words[w]) * 0x9E3779B97F4A7C15ULL;
        h ^= h >> 29;
    }
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 32;
    return h | 1;
}

} // namespace

CellPlace PlaceInCells(int termCols, int termRows, int cellWidth, int cellHeight) {
    if (cellWidth <= 0 || cellHeight <= 0) {
        cellWidth = 1;
        cellHeight = 2;
    }
    termCols = std::max(termCols, 1);
    termRows = std::max(termRows, 1);
    const int roomCols = std::min(termCols, kMaxPictureCols), roomRows = std::min(termRows, kMaxPictureRows);
    // cols * cellWidth : rows * cellHeight = 4 : 3, rounded to nearest.
    int rows = roomRows;
    int cols = static_cast<int>((int64_t{rows} * 4 * cellHeight + int64_t{3} * cellWidth / 2) /
                                (int64_t{3} * cellWidth));
    if (cols > roomCols) {
        cols = roomCols;
        rows = static_cast<int>((int64_t{cols} * 3 * cellWidth + int64_t{2} * cellHeight) /
                                (int64_t{4} * cellHeight));
        rows = std::min(rows, roomRows);
    }
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    return {(termCols - cols) / 2, (termRows - rows) / 2, cols, rows};
}

CellCanvas::CellCanvas() : memo_(kMemoSlots) {}
CellCanvas::~CellCanvas() { Release(); }

void CellCanvas::Release() {
    lastScreen_.clear();
    paletteColours_ = -1;
    sampledWidth_ = sampledHeight_ = 0;
    std::fill(memo_.begin(), memo_.end(), Memo{});
    configured_ = false;
}

void CellCanvas::Configure(int cols, int rows, CellColours colours, CellSymbols symbols, CellDither dither) {
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    if (configured_ && cols == cols_ && rows == rows_ && colours == colours_ && symbols == symbols_ &&
        dither == dither_)
        return;
    Release();
    configured_ = true;
    cols_ = cols;
    rows_ = rows;
    colours_ = colours;
    symbols_ = symbols;
    dither_ = dither;
    cells_.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), TerminalCell{});
}

// A new palette (or the first): the colour tables made again, and every
// cell with them.
bool CellCanvas::TakePalette(const ScreenView& screen) {
    const int colours = std::clamp(screen.colours, 0, 256);
    if (colours == paletteColours_ && std::memcmp(palette_, screen.palette, static_cast<size_t>(colours) * 3) == 0)
        return false;
    std::memset(palette_, 0, sizeof palette_);   // indices beyond the palette's colours show black
    std::memcpy(palette_, screen.palette, static_cast<size_t>(colours) * 3);
    paletteColours_ = colours;
    for (int i = 0; i < 256; ++i)
        rgb_[i] = uint32_t{palette_[i][0]} << 16 | uint32_t{palette_[i][1]} << 8 | palette_[i][2];
    cellPalette_.Set(palette_, 256);
    if (colours_ == CellColours::kIndexed240) palette240_.Set(palette_, 256);
    std::fill(memo_.begin(), memo_.end(), Memo{});
    return true;
}

// Each cell's samples at the centres of its 8x8 parts.
void CellCanvas::Sample(const ScreenView& screen) {
    const int sw = cols_ * kCellGrid, sh = rows_ * kCellGrid;
    colOf_.resize(static_cast<size_t>(sw));
    rowOf_.resize(static_cast<size_t>(sh));
    for (int x = 0; x < sw; ++x)
        colOf_[static_cast<size_t>(x)] = static_cast<int32_t>((int64_t{2} * x + 1) * screen.width / (int64_t{2} * sw));
    for (int y = 0; y < sh; ++y)
        rowOf_[static_cast<size_t>(y)] = static_cast<int32_t>((int64_t{2} * y + 1) * screen.height / (int64_t{2} * sh));
    rowChanged_.assign(static_cast<size_t>(screen.height), 1);
    rowSamples_.resize(static_cast<size_t>(cols_) * kCellSamples);
    rowCells_.resize(static_cast<size_t>(cols_));
    colChanged_.assign(static_cast<size_t>(screen.width), 1);
    sampledWidth_ = screen.width;
    sampledHeight_ = screen.height;
}

// The key of a cell's samples in the memo, or 0 for a cell of one colour.
uint64_t CellCanvas::KeyOf(const uint8_t* samples) {
    uint64_t words[8];
    std::memcpy(words, samples, sizeof words);
    const uint64_t first = 0x0101010101010101ULL * samples[0];
    uint64_t differ = 0;
    for (uint64_t w : words) differ |= w ^ first;
    return differ == 0 ? 0 : HashOf(words);
}

// A cell's fit: one colour at once, samples met before from the memo, the
// rest fitted (and kept).
CellFit CellCanvas::Fitted(uint64_t key, const uint8_t* samples) {
    if (key == 0) return {' ', samples[0], samples[0]};
    const size_t at = static_cast<size_t>(key) & (kMemoSlots - 1);
    size_t free = at;
    for (size_t p = 0; p < kMemoProbes; ++p) {
        const Memo& m = memo_[(at + p) & (kMemoSlots - 1)];
        if (m.key == key) return m.fit;
        if (m.key == 0) {
            free = (at + p) & (kMemoSlots - 1);
            break;
        }
    }
    const CellFit fit = FitCell(samples, cellPalette_, symbols_ == CellSymbols::kBlocks);
    ++converted_;
    memo_[free] = {key, fit};
    return fit;
}

TerminalCell CellCanvas::Coloured(const CellFit& fit, int cx, int cy) const {
    if (colours_ == CellColours::kTrueColour) {
        const auto fg = static_cast<int32_t>(rgb_[fit.fg]), bg = static_cast<int32_t>(rgb_[fit.bg]);
        if (fit.ch == ' ' || fg == bg) return {' ', bg, bg};
        return {fit.ch, fg, bg};
    }
    const bool dither = dither_ == CellDither::kOrdered;
    if (fit.ch == ' ') {
        // One colour: its quadrants in the mix's two colours, each by the
        // ordered dither at its place among all the picture's quadrants.
        const PaletteMix& mix = palette240_.At(fit.bg);
        unsigned quadrants = 0;
        if (dither && mix.share > 0)
            for (unsigned q = 0; q < 4; ++q)
                if (mix.share > OrderedThreshold(2 * cx + static_cast<int>(q & 1), 2 * cy + static_cast<int>(q >> 1)))
                    quadrants |= 1U << q;
        if (quadrants == 0) return {' ', mix.nearest, mix.nearest};
        if (quadrants == 15) return {' ', mix.other, mix.other};
        return Canonical({QuadrantSymbol(quadrants), mix.other, mix.nearest});
    }
    // Two colours: each the nearest, or its mix's other colour where the
    // ordered dither over the cells says so.
    const int threshold = OrderedThreshold(cx, cy);
    auto pick = [&](uint8_t index) -> int32_t {
        const PaletteMix& mix = palette240_.At(index);
        return dither && mix.share > threshold ? mix.other : mix.nearest;
    };
    const int32_t fg = pick(fit.fg), bg = pick(fit.bg);
    if (fg == bg) return {' ', bg, bg};
    return {fit.ch, fg, bg};
}

void CellCanvas::Draw(const ScreenView& screen) {
    converted_ = 0;
    if (!configured_ || screen.pixels == nullptr || screen.width <= 0 || screen.height <= 0) return;
    bool all = TakePalette(screen);
    const size_t width = static_cast<size_t>(screen.width);
    const size_t pixels = width * static_cast<size_t>(screen.height);
    if (screen.width != sampledWidth_ || screen.height != sampledHeight_) {
        Sample(screen);
        all = true;
    }
    if (lastScreen_.size() != pixels) all = true;
    // Only the rows that changed are looked at, and in them the columns.
    if (!all)
        for (size_t y = 0; y < static_cast<size_t>(screen.height); ++y)
            rowChanged_[y] = std::memcmp(screen.pixels + y * width, lastScreen_.data() + y * width, width) != 0;
    for (int cy = 0; cy < rows_; ++cy) {
        const int32_t* rows = &rowOf_[static_cast<size_t>(cy) * kCellGrid];
        if (!all) {
            bool any = false;
            for (int py = 0; py < kCellGrid; ++py) any = any || rowChanged_[static_cast<size_t>(rows[py])] != 0;
            if (!any) continue;
            std::fill(colChanged_.begin(), colChanged_.end(), 0);
            for (int py = 0; py < kCellGrid; ++py) {
                const auto r = static_cast<size_t>(rows[py]);
                if ((py > 0 && rows[py] == rows[py - 1]) || rowChanged_[r] == 0) continue;
                const uint8_t* now = screen.pixels + r * width;
                const uint8_t* was = lastScreen_.data() + r * width;
                uint8_t* changed = colChanged_.data();
                for (size_t x = 0; x < width; ++x) changed[x] |= static_cast<uint8_t>(now[x] != was[x]);
            }
        }
        // The row's changed cells sampled, and their places in the memo
        // fetched while the next are sampled.
        size_t n = 0;
        for (int cx = 0; cx < cols_; ++cx) {
            const int32_t* cols = &colOf_[static_cast<size_t>(cx) * kCellGrid];
            if (!all) {
                uint8_t any = 0;
                for (int px = 0; px < kCellGrid; ++px) any |= colChanged_[static_cast<size_t>(cols[px])];
                if (any == 0) continue;
            }
            uint8_t* samples = &rowSamples_[n * kCellSamples];
            for (int py = 0; py < kCellGrid; ++py) {
                uint8_t* to = samples + py * kCellGrid;
                if (py > 0 && rows[py] == rows[py - 1]) {
                    std::memcpy(to, to - kCellGrid, kCellGrid);
                    continue;
                }
                const uint8_t* row = screen.pixels + static_cast<size_t>(rows[py]) * width;
                for (int px = 0; px < kCellGrid; ++px) to[px] = row[cols[px]];
            }
            const uint64_t key = KeyOf(samples);
            if (key != 0) __builtin_prefetch(&memo_[static_cast<size_t>(key) & (kMemoSlots - 1)]);
            rowCells_[n++] = {cx, key};
        }
        for (size_t i = 0; i < n; ++i) {
            const int cx = rowCells_[i].cx;
            cells_[static_cast<size_t>(cy) * static_cast<size_t>(cols_) + static_cast<size_t>(cx)] =
                Coloured(Fitted(rowCells_[i].key, &rowSamples_[i * kCellSamples]), cx, cy);
        }
    }
    lastScreen_.assign(screen.pixels, screen.pixels + pixels);
}

} // namespace pc
