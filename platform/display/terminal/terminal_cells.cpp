// The screen as terminal character cells; see terminal_cells.h.

#include "platform/display/terminal/terminal_cells.h"

#include <chafa.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pc {

CellPlace PlaceInCells(int termCols, int termRows, int cellWidth, int cellHeight) {
    if (cellWidth <= 0 || cellHeight <= 0) {
        cellWidth = 1;
        cellHeight = 2;
    }
    termCols = std::max(termCols, 1);
    termRows = std::max(termRows, 1);
    // cols * cellWidth : rows * cellHeight = 4 : 3, rounded to nearest.
    int rows = termRows;
    int cols = static_cast<int>((int64_t{rows} * 4 * cellHeight + int64_t{3} * cellWidth / 2) /
                                (int64_t{3} * cellWidth));
    if (cols > termCols) {
        cols = termCols;
        rows = static_cast<int>((int64_t{cols} * 3 * cellWidth + int64_t{2} * cellHeight) /
                                (int64_t{4} * cellHeight));
        rows = std::min(rows, termRows);
    }
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    return {(termCols - cols) / 2, (termRows - rows) / 2, cols, rows};
}

// More threads than this cost more CPU than they save time on the few
// thousand cells of a frame (measured in the terminal benchmarks: at
// 160x50 one thread takes 10 ms of CPU a frame, two 13, fifteen 36; in
// tmux two show a tenth more frames than one for a seventh more CPU).
constexpr int kMaxConverterThreads = 2;

void LimitConverterThreads() {
    static const bool done = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
            chafa_set_n_threads(std::min(CPU_COUNT(&set), kMaxConverterThreads));
        return true;
    }();
    (void)done;
}

void* NewCellConverter(int cols, int rows, CellColours colours, PictureProtocol protocol, int cellWidth,
                       int cellHeight, CellSymbols symbols, ColourSpace space) {
    LimitConverterThreads();
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, cols, rows);
    chafa_canvas_config_set_cell_geometry(config, cellWidth, cellHeight);
    // 256 colours chosen perceptually: the cells' own colours, each then
    // the nearest of the palette (NearestIndexed240); Chafa's own choice in
    // DIN99d is three times as dear and not as near (the benchmark's
    // colour error).
    const bool indexed = colours == CellColours::kIndexed240 &&
                         (space != ColourSpace::kPerceptual || protocol != PictureProtocol::kSymbols);
    chafa_canvas_config_set_canvas_mode(config, indexed ? CHAFA_CANVAS_MODE_INDEXED_240
                                                        : CHAFA_CANVAS_MODE_TRUECOLOR);
    // The fewest candidate symbols: a third less CPU, fewer bytes (fewer
    // cells change symbol), and as near the picture (the benchmark's
    // colour error).
    chafa_canvas_config_set_work_factor(config, 0.0F);
    if (space == ColourSpace::kDin99d) chafa_canvas_config_set_color_space(config, CHAFA_COLOR_SPACE_DIN99D);
    // The picture's own colours, unenhanced.
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    if (protocol == PictureProtocol::kSymbols) {
        // Block elements only: every terminal font has them, they tile
        // without gaps, and a capture of the cells can be drawn back.
        // Outside UTF-8, printable ASCII.
        ChafaSymbolMap* map = chafa_symbol_map_new();
        if (symbols == CellSymbols::kAscii) {
            chafa_symbol_map_add_by_tags(map, CHAFA_SYMBOL_TAG_ASCII);
        } else {
            chafa_symbol_map_add_by_tags(map, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK |
                                                                           CHAFA_SYMBOL_TAG_SPACE));
            chafa_symbol_map_remove_by_tags(map, CHAFA_SYMBOL_TAG_BAD);
        }
        chafa_canvas_config_set_symbol_map(config, map);
        chafa_symbol_map_unref(map);
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    } else {
        chafa_canvas_config_set_pixel_mode(config, protocol == PictureProtocol::kSixel
                                                       ? CHAFA_PIXEL_MODE_SIXELS
                                                       : CHAFA_PIXEL_MODE_KITTY);
    }
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    return canvas;
}

CellCanvas::CellCanvas() = default;
CellCanvas::~CellCanvas() { Release(); }

void CellCanvas::Release() {
    for (const Converter& c : converters_) chafa_canvas_unref(static_cast<ChafaCanvas*>(c.canvas));
    converters_.clear();
    if (whole_ != nullptr) chafa_canvas_unref(static_cast<ChafaCanvas*>(whole_));
    if (termInfo_ != nullptr) chafa_term_info_unref(static_cast<ChafaTermInfo*>(termInfo_));
    whole_ = nullptr;
    termInfo_ = nullptr;
    sampled_.clear();
    lastScreen_.clear();
    met_.clear();
    configured_ = false;
}

void CellCanvas::Configure(int cols, int rows, CellColours colours, PictureProtocol protocol,
                           int cellWidth, int cellHeight, CellSymbols symbols, ColourSpace space) {
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    if (cellWidth <= 0 || cellHeight <= 0) {
        cellWidth = 8;
        cellHeight = 16;
    }
    if (configured_ && cols == cols_ && rows == rows_ && colours == colours_ && protocol == protocol_ &&
        cellWidth == cellWidth_ && cellHeight == cellHeight_ && symbols == symbols_ && space == space_)
        return;
    Release();
    configured_ = true;
    cols_ = cols;
    rows_ = rows;
    colours_ = colours;
    protocol_ = protocol;
    symbols_ = symbols;
    space_ = space;
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
    if (protocol != PictureProtocol::kSymbols) {
        whole_ = NewCellConverter(cols, rows, colours, protocol, cellWidth, cellHeight);
        termInfo_ = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    }
    cells_.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), TerminalCell{});
}

// A canvas of cols x rows cells, kept for the next frame's rectangles of
// the same size (a few sizes recur: the view's, the face's).
void* CellCanvas::ConverterFor(int cols, int rows) {
    constexpr size_t kKept = 6;
    for (size_t i = 0; i < converters_.size(); ++i) {
        if (converters_[i].cols == cols && converters_[i].rows == rows) {
            std::rotate(converters_.begin(), converters_.begin() + static_cast<long>(i),
                        converters_.begin() + static_cast<long>(i) + 1);
            return converters_[0].canvas;
        }
    }
    if (converters_.size() >= kKept) {
        chafa_canvas_unref(static_cast<ChafaCanvas*>(converters_.back().canvas));
        converters_.pop_back();
    }
    void* canvas = NewCellConverter(cols, rows, colours_, PictureProtocol::kSymbols, kCellPixels,
                                    kCellPixels * 2, symbols_, space_);
    converters_.insert(converters_.begin(), Converter{cols, rows, canvas});
    return canvas;
}

// Converts the cells listed (picture cell indices) from the sampled
// picture: each cell's pixels copied side by side into an atlas of
// kAtlasCols cells a row, which Chafa converts in one go (a cell's symbol
// and colours depend on its own pixels alone).
void CellCanvas::Convert(const std::vector<size_t>& list) {
    constexpr int kAtlasCols = 64;
    const int n = static_cast<int>(list.size());
    const int rows = (n + kAtlasCols - 1) / kAtlasCols;
    const int atlasRows = (rows + 3) / 4 * 4;   // few sizes of canvas
    const size_t stride = static_cast<size_t>(cols_) * kCellPixels * 3;
    const size_t atlasStride = static_cast<size_t>(kAtlasCols) * kCellPixels * 3;
    atlas_.assign(atlasStride * static_cast<size_t>(atlasRows) * kCellPixels, 0);
    for (int i = 0; i < n; ++i) {
        const size_t cell = list[static_cast<size_t>(i)];
        const size_t cx = cell % static_cast<size_t>(cols_), cy = cell / static_cast<size_t>(cols_);
        const uint8_t* from = sampled_.data() + cy * kCellPixels * stride + cx * kCellPixels * 3;
        uint8_t* to = atlas_.data() + static_cast<size_t>(i / kAtlasCols) * kCellPixels * atlasStride +
                      static_cast<size_t>(i % kAtlasCols) * kCellPixels * 3;
        for (int py = 0; py < kCellPixels; ++py)
            std::memcpy(to + static_cast<size_t>(py) * atlasStride, from + static_cast<size_t>(py) * stride, kCellPixels * 3);
    }
    auto* canvas = static_cast<ChafaCanvas*>(ConverterFor(kAtlasCols, atlasRows));
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, atlas_.data(), kAtlasCols * kCellPixels,
                                 atlasRows * kCellPixels, static_cast<gint>(atlasStride));
    for (int i = 0; i < n; ++i) {
        const int x = i % kAtlasCols, y = i / kAtlasCols;
        TerminalCell& cell = cells_[list[static_cast<size_t>(i)]];
        cell.ch = chafa_canvas_get_char_at(canvas, x, y);
        gint fg = 0, bg = 0;
        if (colours_ == CellColours::kIndexed240 && space_ != ColourSpace::kPerceptual) {
            chafa_canvas_get_raw_colors_at(canvas, x, y, &fg, &bg);
        } else {
            chafa_canvas_get_colors_at(canvas, x, y, &fg, &bg);
            if (colours_ == CellColours::kIndexed240) {
                fg = NearestIndexed240(static_cast<uint32_t>(fg) & 0xFFFFFF);
                bg = NearestIndexed240(static_cast<uint32_t>(bg) & 0xFFFFFF);
            }
        }
        cell.fg = std::max(fg, 0);
        cell.bg = std::max(bg, 0);
    }
    converted_ += list.size();
}

void CellCanvas::Draw(const ScreenView& screen) {
    static_assert(kCellPixels == 8, "Chafa converts cells of 8x8 pixels");
    converted_ = 0;
    if (!configured_ || screen.pixels == nullptr || screen.width <= 0 || screen.height <= 0) return;
    // Through the palette; indices beyond its colours show black.
    uint8_t colour[256][3] = {};
    for (int i = 0; i < std::min(screen.colours, 256); ++i)
        for (int k = 0; k < 3; ++k) colour[i][k] = screen.palette[i][k];
    if (protocol_ != PictureProtocol::kSymbols) {
        const size_t count = static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height);
        rgb_.resize(count * 3);
        uint8_t* out = rgb_.data();
        for (size_t i = 0; i < count; ++i, out += 3) std::memcpy(out, colour[screen.pixels[i]], 3);
        chafa_canvas_draw_all_pixels(static_cast<ChafaCanvas*>(whole_), CHAFA_PIXEL_RGB8, rgb_.data(),
                                     screen.width, screen.height, screen.width * 3);
        return;
    }
    // Sampled at the centre of each of a cell's 8x8 pixels.
    const int sw = cols_ * kCellPixels, sh = rows_ * kCellPixels;
    std::vector<int> fromX(static_cast<size_t>(sw));
    for (int x = 0; x < sw; ++x)
        fromX[static_cast<size_t>(x)] = static_cast<int>((int64_t{2} * x + 1) * screen.width / (int64_t{2} * sw));
    // Only the rows whose screen row or palette changed are sampled again;
    // a cell changed when its pixels did.
    const size_t pixels = static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height);
    const bool known = sampled_.size() == static_cast<size_t>(sw) * static_cast<size_t>(sh) * 3 &&
                       lastScreen_.size() == pixels + sizeof colour &&
                       std::memcmp(lastScreen_.data() + pixels, colour, sizeof colour) == 0;
    sampled_.resize(static_cast<size_t>(sw) * static_cast<size_t>(sh) * 3);
    std::vector<uint8_t> changed(static_cast<size_t>(cols_) * static_cast<size_t>(rows_), known ? 0 : 1);
    std::vector<uint8_t> sampledRow(static_cast<size_t>(sw) * 3);
    const size_t cellRow = kCellPixels * 3;
    for (int y = 0; y < sh; ++y) {
        const int sy = static_cast<int>((int64_t{2} * y + 1) * screen.height / (int64_t{2} * sh));
        const uint8_t* row = screen.pixels + static_cast<size_t>(sy) * static_cast<size_t>(screen.width);
        if (known && std::memcmp(row, lastScreen_.data() + static_cast<size_t>(sy) * static_cast<size_t>(screen.width),
                                 static_cast<size_t>(screen.width)) == 0)
            continue;
        uint8_t* out = sampledRow.data();
        for (int x = 0; x < sw; ++x, out += 3) std::memcpy(out, colour[row[fromX[static_cast<size_t>(x)]]], 3);
        uint8_t* into = sampled_.data() + static_cast<size_t>(y) * sampledRow.size();
        uint8_t* flags = &changed[static_cast<size_t>(y / kCellPixels) * static_cast<size_t>(cols_)];
        for (int cx = 0; cx < cols_; ++cx) {
            const size_t at = static_cast<size_t>(cx) * cellRow;
            if (flags[cx] == 0 && std::memcmp(&sampledRow[at], into + at, cellRow) != 0) flags[cx] = 1;
        }
        std::memcpy(into, sampledRow.data(), sampledRow.size());
    }
    lastScreen_.assign(screen.pixels, screen.pixels + pixels);
    lastScreen_.insert(lastScreen_.end(), &colour[0][0], &colour[0][0] + sizeof colour);
    // A cell of one colour is a space on it; a cell whose pixels were met
    // before is what they gave then; Chafa converts the others.
    const size_t stride = static_cast<size_t>(sw) * 3;
    std::vector<size_t> fresh;
    std::vector<std::string> freshKeys;
    std::string key(static_cast<size_t>(kCellPixels * kCellPixels * 3), '\0');
    for (int cy = 0; cy < rows_; ++cy) {
        for (int cx = 0; cx < cols_; ++cx) {
            uint8_t& flag = changed[static_cast<size_t>(cy) * static_cast<size_t>(cols_) + static_cast<size_t>(cx)];
            if (flag == 0) continue;
            const uint8_t* block = sampled_.data() + static_cast<size_t>(cy) * kCellPixels * stride +
                                   static_cast<size_t>(cx) * kCellPixels * 3;
            bool one = true;
            for (int py = 0; one && py < kCellPixels; ++py) {
                const uint8_t* line = block + static_cast<size_t>(py) * stride;
                for (int px = 0; one && px < kCellPixels; ++px) one = std::memcmp(line + px * 3, block, 3) == 0;
            }
            const size_t at = static_cast<size_t>(cy) * static_cast<size_t>(cols_) + static_cast<size_t>(cx);
            if (!one) {
                for (int py = 0; py < kCellPixels; ++py)
                    std::memcpy(&key[static_cast<size_t>(py) * kCellPixels * 3], block + static_cast<size_t>(py) * stride,
                                kCellPixels * 3);
                if (const auto it = met_.find(key); it != met_.end()) {
                    cells_[at] = it->second;
                } else {
                    fresh.push_back(at);
                    freshKeys.push_back(key);
                }
                continue;
            }
            const uint32_t rgb = uint32_t{block[0]} << 16 | uint32_t{block[1]} << 8 | block[2];
            const int32_t c = colours_ == CellColours::kTrueColour ? static_cast<int32_t>(rgb) : NearestIndexed240(rgb);
            cells_[at] = {' ', c, c};
        }
    }
    if (!fresh.empty()) {
        Convert(fresh);
        constexpr size_t kMetKept = 1 << 15;   // some 8 MB
        if (met_.size() + fresh.size() > kMetKept) met_.clear();
        for (size_t i = 0; i < fresh.size(); ++i) met_.emplace(std::move(freshKeys[i]), cells_[fresh[i]]);
    }
}

// ---- the 256-colour palette -------------------------------------------------------

namespace {

struct Lab {
    float l, a, b;
};

Lab ToLab(uint32_t rgb) {
    auto linear = [](double c) {
        c /= 255;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(rgb >> 16 & 0xFF), g = linear(rgb >> 8 & 0xFF), b = linear(rgb & 0xFF);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {static_cast<float>(116 * f(y) - 16), static_cast<float>(500 * (f(x) - f(y))),
            static_cast<float>(200 * (f(y) - f(z)))};
}

} // namespace

uint32_t Indexed240Rgb(int index) {
    static const uint32_t kLevel[6] = {0, 95, 135, 175, 215, 255};
    if (index >= 232) {
        const uint32_t g = 8 + 10 * static_cast<uint32_t>(index - 232);
        return g << 16 | g << 8 | g;
    }
    const int i = index - 16;
    return kLevel[i / 36] << 16 | kLevel[i / 6 % 6] << 8 | kLevel[i % 6];
}

int32_t CellCanvas::NearestIndexed240(uint32_t rgb) {
    static const std::vector<Lab> palette = [] {
        std::vector<Lab> p;
        for (int i = 16; i < 256; ++i) p.push_back(ToLab(Indexed240Rgb(i)));
        return p;
    }();
    if (const auto it = nearest_.find(rgb); it != nearest_.end()) return it->second;
    const Lab want = ToLab(rgb);
    int best = 0;
    float bestD = -1;
    for (int i = 0; i < 240; ++i) {
        const Lab& c = palette[static_cast<size_t>(i)];
        const float d = (c.l - want.l) * (c.l - want.l) + (c.a - want.a) * (c.a - want.a) + (c.b - want.b) * (c.b - want.b);
        if (bestD < 0 || d < bestD) bestD = d, best = i;
    }
    if (nearest_.size() > 1 << 16) nearest_.clear();
    nearest_.emplace(rgb, 16 + best);
    return 16 + best;
}

std::string CellCanvas::PrintPixels() const {
    if (whole_ == nullptr || termInfo_ == nullptr) return {};
    GString* text = chafa_canvas_print(static_cast<ChafaCanvas*>(whole_), static_cast<ChafaTermInfo*>(termInfo_));
    std::string out(text->str, text->len);
    g_string_free(text, TRUE);
    return out;
}

} // namespace pc
