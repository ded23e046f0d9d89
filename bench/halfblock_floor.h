// The floor of the terminal's figures: the simplest direct way to turn a
// 256-colour screen into terminal cells and to update a terminal with them.
// Each cell is an upper half block whose foreground is the screen's pixel
// under its top half and whose background the one under its bottom half
// (in 256 colours, the nearest of the palette's 6x6x6 cube and grey ramp by
// RGB distance); only the cells that changed are written, with a cursor
// move where the next changed cell is not the next one, and a colour only
// when the pen's differs.  Written here, not through the display's code.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace halfblock {

struct Cell {
    uint32_t top = 0, bottom = 0;   // 0xRRGGBB, or a palette index
    bool operator==(const Cell&) const = default;
};

inline int Nearest256(uint32_t rgb) {
    static const int kLevel[6] = {0, 95, 135, 175, 215, 255};
    const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF),
              b = static_cast<int>(rgb & 0xFF);
    int best = 16;
    long bestD = -1;
    for (int i = 16; i < 256; ++i) {
        int cr, cg, cb;
        if (i < 232) {
            cr = kLevel[(i - 16) / 36], cg = kLevel[(i - 16) / 6 % 6], cb = kLevel[(i - 16) % 6];
        } else {
            cr = cg = cb = 8 + 10 * (i - 232);
        }
        const long d = long{r - cr} * (r - cr) + long{g - cg} * (g - cg) + long{b - cb} * (b - cb);
        if (bestD < 0 || d < bestD) bestD = d, best = i;
    }
    return best;
}

// The cell at column c, row r of a cols x rows picture: the pixels under
// its top and bottom halves' centres (colour: each palette index's colour).
inline Cell CellAt(const uint8_t* pixels, int width, int height, const uint32_t* colour, int cols, int rows, int c,
                   int r) {
    const uint8_t* top = pixels + static_cast<size_t>((4 * r + 1) * height / (4 * rows)) * static_cast<size_t>(width);
    const uint8_t* bottom = pixels + static_cast<size_t>((4 * r + 3) * height / (4 * rows)) * static_cast<size_t>(width);
    const int x = (2 * c + 1) * width / (2 * cols);
    return {colour[top[x]], colour[bottom[x]]};
}

class Renderer {
public:
    Renderer(int cols, int rows, bool trueColour) : cols_(cols), rows_(rows), trueColour_(trueColour) {}

    // Appends to *out what brings the terminal's cells (at column x0, row
    // y0, 0-based) from the last frame to this screen.
    void Frame(const uint8_t* pixels, int width, int height, const uint8_t (*palette)[3], int x0, int y0,
               std::string* out) {
        uint32_t colour[256];
        for (int i = 0; i < 256; ++i) {
            const uint32_t rgb = uint32_t{palette[i][0]} << 16 | uint32_t{palette[i][1]} << 8 | palette[i][2];
            if (trueColour_) {
                colour[i] = rgb;
            } else {
                if (rgb != paletteRgb_[i] || !mapped_) nearest_[i] = static_cast<uint32_t>(Nearest256(rgb));
                paletteRgb_[i] = rgb;
                colour[i] = nearest_[i];
            }
        }
        mapped_ = true;
        const bool all = shown_.empty();
        shown_.resize(static_cast<size_t>(cols_) * static_cast<size_t>(rows_));
        int64_t penFg = -1, penBg = -1;
        int cx = -1, cy = -1;
        char buf[64];
        for (int r = 0; r < rows_; ++r) {
            for (int c = 0; c < cols_; ++c) {
                const Cell cell = CellAt(pixels, width, height, colour, cols_, rows_, c, r);
                Cell& was = shown_[static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(c)];
                if (!all && was == cell) continue;
                was = cell;
                if (cy != r || cx != c) {
                    out->append(buf, static_cast<size_t>(std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", y0 + r + 1, x0 + c + 1)));
                }
                if (cell.top != penFg || cell.bottom != penBg) {
                    if (trueColour_)
                        out->append(buf, static_cast<size_t>(std::snprintf(
                            buf, sizeof buf, "\x1b[38;2;%u;%u;%u;48;2;%u;%u;%um", cell.top >> 16, cell.top >> 8 & 0xFF,
                            cell.top & 0xFF, cell.bottom >> 16, cell.bottom >> 8 & 0xFF, cell.bottom & 0xFF)));
                    else
                        out->append(buf, static_cast<size_t>(std::snprintf(buf, sizeof buf, "\x1b[38;5;%u;48;5;%um",
                                                                           cell.top, cell.bottom)));
                    penFg = cell.top;
                    penBg = cell.bottom;
                }
                out->append("\xe2\x96\x80");
                cx = c + 1;
                cy = r;
            }
        }
    }

private:
    int cols_, rows_;
    bool trueColour_;
    bool mapped_ = false;
    uint32_t paletteRgb_[256] = {};
    uint32_t nearest_[256] = {};
    std::vector<Cell> shown_;
};

} // namespace halfblock
