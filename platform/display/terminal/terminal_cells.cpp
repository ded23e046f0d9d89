// The screen as terminal character cells; see terminal_cells.h.

#include "platform/display/terminal/terminal_cells.h"

#include <chafa.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace pc {

CellPlace PlacePicture(int termCols, int termRows, int cellWidth, int cellHeight) {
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

int BandSourceRow(int cellRow, int rows, int height) {
    return static_cast<int>((int64_t{cellRow} * height + rows / 2) / rows);
}

CellCanvas::CellCanvas() = default;

void* NewCellConverter(int cols, int rows, CellColours colours, PictureProtocol protocol, int cellWidth,
                       int cellHeight) {
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, cols, rows);
    chafa_canvas_config_set_cell_geometry(config, cellWidth, cellHeight);
    chafa_canvas_config_set_canvas_mode(config, colours == CellColours::kTrueColour
                                                    ? CHAFA_CANVAS_MODE_TRUECOLOR
                                                    : CHAFA_CANVAS_MODE_INDEXED_240);
    // The picture's own colours, unenhanced.
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    if (protocol == PictureProtocol::kSymbols) {
        // Block elements only: every terminal font has them, they tile
        // without gaps, and a capture of the cells can be drawn back.
        ChafaSymbolMap* map = chafa_symbol_map_new();
        chafa_symbol_map_add_by_tags(map, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK |
                                                                       CHAFA_SYMBOL_TAG_SPACE));
        chafa_symbol_map_remove_by_tags(map, CHAFA_SYMBOL_TAG_BAD);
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

CellCanvas::~CellCanvas() { Release(); }

void CellCanvas::Release() {
    for (void* band : bands_) chafa_canvas_unref(static_cast<ChafaCanvas*>(band));
    if (termInfo_ != nullptr) chafa_term_info_unref(static_cast<ChafaTermInfo*>(termInfo_));
    bands_.clear();
    termInfo_ = nullptr;
    drawnRgb_.clear();
}

void CellCanvas::Configure(int cols, int rows, CellColours colours, PictureProtocol protocol,
                           int cellWidth, int cellHeight) {
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    if (cellWidth <= 0 || cellHeight <= 0) {
        cellWidth = 8;
        cellHeight = 16;
    }
    if (!bands_.empty() && cols == cols_ && rows == rows_ && colours == colours_ &&
        protocol == protocol_ && cellWidth == cellWidth_ && cellHeight == cellHeight_)
        return;
    Release();
    cols_ = cols;
    rows_ = rows;
    colours_ = colours;
    protocol_ = protocol;
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;

    // Symbols: one canvas per band of kBandRows rows; a whole picture for
    // the graphics protocols.
    const bool symbols = protocol == PictureProtocol::kSymbols;
    const int bandRows = symbols ? kBandRows : rows;
    for (int r0 = 0; r0 < rows; r0 += bandRows) {
        bands_.push_back(NewCellConverter(cols, std::min(bandRows, rows - r0), colours, protocol,
                                          cellWidth, cellHeight));
    }
    if (!symbols) termInfo_ = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    cells_.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), TerminalCell{});
}

void CellCanvas::Draw(const ScreenView& screen) {
    if (bands_.empty() || screen.pixels == nullptr || screen.width <= 0 || screen.height <= 0)
        return;
    // Through the palette; indices beyond its colours show black.
    uint8_t colour[256][3] = {};
    for (int i = 0; i < std::min(screen.colours, 256); ++i)
        for (int k = 0; k < 3; ++k) colour[i][k] = screen.palette[i][k];
    const size_t count = static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height);
    rgb_.resize(count * 3);
    uint8_t* out = rgb_.data();
    for (size_t i = 0; i < count; ++i, out += 3) {
        const uint8_t* c = colour[screen.pixels[i]];
        out[0] = c[0];
        out[1] = c[1];
        out[2] = c[2];
    }
    const size_t stride = static_cast<size_t>(screen.width) * 3;
    if (protocol_ != PictureProtocol::kSymbols) {
        chafa_canvas_draw_all_pixels(static_cast<ChafaCanvas*>(bands_[0]), CHAFA_PIXEL_RGB8,
                                     rgb_.data(), screen.width, screen.height,
                                     static_cast<gint>(stride));
        return;
    }
    // Only the bands whose part of the screen changed are converted again.
    const bool known = drawnRgb_.size() == rgb_.size();
    for (size_t b = 0; b < bands_.size(); ++b) {
        const int r0 = static_cast<int>(b) * kBandRows;
        const int r1 = std::min(r0 + kBandRows, rows_);
        const int y0 = BandSourceRow(r0, rows_, screen.height);
        const int y1 = std::max(BandSourceRow(r1, rows_, screen.height), y0 + 1);
        const uint8_t* band = rgb_.data() + static_cast<size_t>(y0) * stride;
        const size_t bytes = static_cast<size_t>(y1 - y0) * stride;
        if (known && std::memcmp(band, drawnRgb_.data() + static_cast<size_t>(y0) * stride, bytes) == 0)
            continue;
        auto* canvas = static_cast<ChafaCanvas*>(bands_[b]);
        chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, band, screen.width, y1 - y0,
                                     static_cast<gint>(stride));
        for (int y = r0; y < r1; ++y) {
            for (int x = 0; x < cols_; ++x) {
                TerminalCell& cell = cells_[static_cast<size_t>(y) * static_cast<size_t>(cols_) + static_cast<size_t>(x)];
                cell.ch = chafa_canvas_get_char_at(canvas, x, y - r0);
                gint fg = 0, bg = 0;
                if (colours_ == CellColours::kTrueColour)
                    chafa_canvas_get_colors_at(canvas, x, y - r0, &fg, &bg);
                else
                    chafa_canvas_get_raw_colors_at(canvas, x, y - r0, &fg, &bg);
                cell.fg = std::max(fg, 0);
                cell.bg = std::max(bg, 0);
            }
        }
    }
    drawnRgb_ = rgb_;
}

std::string CellCanvas::PrintPixels() const {
    if (bands_.empty() || termInfo_ == nullptr) return {};
    GString* text = chafa_canvas_print(static_cast<ChafaCanvas*>(bands_[0]),
                                       static_cast<ChafaTermInfo*>(termInfo_));
    std::string out(text->str, text->len);
    g_string_free(text, TRUE);
    return out;
}

// ---- the changes as escape sequences ----------------------------------------------

namespace {

constexpr uint32_t kFullBlock = 0x2588;

void AppendNumber(std::string* out, long v) {
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%ld", v);
    out->append(digits, static_cast<size_t>(n));
}

void AppendColour(std::string* out, bool background, int32_t c, CellColours colours) {
    out->append(background ? "48;" : "38;");
    if (colours == CellColours::kTrueColour) {
        out->append("2;");
        AppendNumber(out, (c >> 16) & 0xFF);
        out->push_back(';');
        AppendNumber(out, (c >> 8) & 0xFF);
        out->push_back(';');
        AppendNumber(out, c & 0xFF);
    } else {
        out->append("5;");
        AppendNumber(out, c & 0xFF);
    }
}

void AppendUtf8(std::string* out, uint32_t ch) {
    if (ch < 0x80) {
        out->push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (ch >> 6)));
        out->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (ch >> 12)));
        out->push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (ch >> 18)));
        out->push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
}

// What a cell shows: a space shows no foreground, a full block no
// background.
bool LooksSame(const TerminalCell& a, const TerminalCell& b) {
    if (a.ch != b.ch) return false;
    if (a.ch != kFullBlock && a.bg != b.bg) return false;
    if (a.ch != ' ' && a.fg != b.fg) return false;
    return true;
}

} // namespace

void AppendCellChanges(std::vector<TerminalCell>* shown, const std::vector<TerminalCell>& next,
                       const CellPlace& place, CellColours colours, std::string* out) {
    const bool all = shown->size() != next.size();
    int32_t penFg = -1, penBg = -1;    // unknown at first
    int cursorX = -1, cursorY = -1;    // terminal coordinates, 0-based
    size_t i = 0;
    for (int y = 0; y < place.rows; ++y) {
        for (int x = 0; x < place.cols; ++x, ++i) {
            if (i >= next.size()) break;
            const TerminalCell& cell = next[i];
            if (!all && LooksSame((*shown)[i], cell)) continue;
            const int tx = place.x + x;
            const int ty = place.y + y;
            if (ty != cursorY || tx < cursorX) {
                out->append("\x1b[");
                AppendNumber(out, ty + 1);
                out->push_back(';');
                AppendNumber(out, tx + 1);
                out->push_back('H');
            } else if (tx > cursorX) {
                out->append("\x1b[");
                if (tx - cursorX > 1) AppendNumber(out, tx - cursorX);
                out->push_back('C');
            }
            const bool needFg = cell.ch != ' ' && cell.fg != penFg;
            const bool needBg = cell.ch != kFullBlock && cell.bg != penBg;
            if (needFg || needBg) {
                out->append("\x1b[");
                if (needFg) AppendColour(out, false, cell.fg, colours);
                if (needFg && needBg) out->push_back(';');
                if (needBg) AppendColour(out, true, cell.bg, colours);
                out->push_back('m');
                if (needFg) penFg = cell.fg;
                if (needBg) penBg = cell.bg;
            }
            AppendUtf8(out, cell.ch);
            cursorX = tx + 1;
            cursorY = ty;
        }
    }
    *shown = next;
}

} // namespace pc
