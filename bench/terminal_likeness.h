// How near a terminal's cells come to the screen they show, for the
// terminal benchmarks: the cells drawn back at 8x16 pixels a cell (each
// block element by its shape, the colours in 24 bits or the xterm
// palette's), against the screen under each of those pixels, as the mean
// colour difference to the eye (CIE76 delta E; 2.3 is a just noticeable
// one):
//   PaneError     pixel by pixel (what a sharp eye sees);
//   BlurredError  each cell's pixels and the screen under them each
//                 averaged (in linear light, as the eye mixes small dots)
//                 before they are compared: the pane and the screen
//                 blurred to the cell's size, which is how a dither is seen.
// And today's cells as the peer they are measured against: Chafa's block
// symbols over the screen sampled 8x8 a cell (work factor 0, no dither,
// the picture's own colours), in 256 colours each colour the nearest of the
// palette in CIELAB, as the display drew them before it fitted its own.
#pragma once

#include <chafa.h>

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/display/terminal/terminal_cells.h"
#include "tools/terminal_capture.h"

namespace likeness {

struct Screen {
    const uint8_t* pixels;          // 320x200 palette indices
    const uint8_t (*palette)[3];
};

inline double Linear(double c) {
    c /= 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double Srgb(double l) {
    const double c = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
    return std::fmin(std::fmax(c * 255, 0.0), 255.0);
}

inline uint32_t CellRgb(int32_t c, pc::CellColours colours) {
    return colours == pc::CellColours::kTrueColour ? static_cast<uint32_t>(c) & 0xFFFFFF : pc::Indexed240Rgb(c);
}

inline uint32_t Packed(const uint8_t* c) { return uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2]; }

struct Errors {
    double pane = 0, blurred = 0;
};

// Both errors of `cells` (place.cols x place.rows) showing the screen.
inline Errors Measure(const Screen& s, const std::vector<pc::TerminalCell>& cells, const pc::CellPlace& place,
                      pc::CellColours colours) {
    std::unordered_map<uint32_t, pc::Lab> labs;
    auto lab = [&](uint32_t rgb) -> const pc::Lab& {
        auto it = labs.find(rgb);
        if (it == labs.end()) it = labs.emplace(rgb, pc::ToLab(rgb)).first;
        return it->second;
    };
    Errors e;
    double pane = 0, blurred = 0;
    size_t pixels = 0, cellsCounted = 0;
    for (int cy = 0; cy < place.rows; ++cy) {
        for (int cx = 0; cx < place.cols; ++cx) {
            const pc::TerminalCell& cell = cells[static_cast<size_t>(cy) * static_cast<size_t>(place.cols) + static_cast<size_t>(cx)];
            const uint32_t fg = CellRgb(cell.fg, colours), bg = CellRgb(cell.bg, colours);
            double shown[3] = {0, 0, 0}, want[3] = {0, 0, 0};
            for (int py = 0; py < 16; ++py) {
                for (int px = 0; px < 8; ++px) {
                    const double fx = (px + 0.5) / 8, fy = (py + 0.5) / 16;
                    const int sx = static_cast<int>((cx + fx) * 320 / place.cols);
                    const int sy = static_cast<int>((cy + fy) * 200 / place.rows);
                    const uint32_t screen = Packed(s.palette[s.pixels[static_cast<size_t>(sy) * 320 + static_cast<size_t>(sx)]]);
                    const uint32_t here = capture::Coverage(cell.ch, fx, fy) >= 0.5 ? fg : bg;
                    pane += pc::DeltaE(lab(screen), lab(here));
                    ++pixels;
                    for (int k = 0; k < 3; ++k) {
                        shown[k] += Linear((here >> (16 - 8 * k)) & 0xFF);
                        want[k] += Linear((screen >> (16 - 8 * k)) & 0xFF);
                    }
                }
            }
            uint32_t a = 0, b = 0;
            for (int k = 0; k < 3; ++k) {
                a = a << 8 | static_cast<uint32_t>(Srgb(shown[k] / 128) + 0.5);
                b = b << 8 | static_cast<uint32_t>(Srgb(want[k] / 128) + 0.5);
            }
            blurred += pc::DeltaE(lab(a), lab(b));
            ++cellsCounted;
        }
    }
    e.pane = pane / static_cast<double>(pixels);
    e.blurred = blurred / static_cast<double>(cellsCounted);
    return e;
}

// Today's cells of the screen (see above).
inline std::vector<pc::TerminalCell> ChafaCells(const Screen& s, const pc::CellPlace& place, pc::CellColours colours) {
    const int sw = place.cols * 8, sh = place.rows * 8;
    std::vector<uint8_t> rgb(static_cast<size_t>(sw) * static_cast<size_t>(sh) * 3);
    for (int y = 0; y < sh; ++y) {
        const int sy = (2 * y + 1) * 200 / (2 * sh);
        for (int x = 0; x < sw; ++x) {
            const int sx = (2 * x + 1) * 320 / (2 * sw);
            const uint8_t* c = s.palette[s.pixels[static_cast<size_t>(sy) * 320 + static_cast<size_t>(sx)]];
            uint8_t* out = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(sw) + static_cast<size_t>(x)) * 3];
            out[0] = c[0], out[1] = c[1], out[2] = c[2];
        }
    }
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, place.cols, place.rows);
    chafa_canvas_config_set_cell_geometry(config, 8, 16);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_work_factor(config, 0.0F);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    ChafaSymbolMap* map = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(map, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
    chafa_symbol_map_remove_by_tags(map, CHAFA_SYMBOL_TAG_BAD);
    chafa_canvas_config_set_symbol_map(config, map);
    chafa_symbol_map_unref(map);
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb.data(), sw, sh, sw * 3);
    std::vector<pc::Lab> palette;
    for (int i = 16; i < 256; ++i) palette.push_back(pc::ToLab(pc::Indexed240Rgb(i)));
    auto nearest = [&](uint32_t c) {
        const pc::Lab want = pc::ToLab(c);
        int best = 0;
        for (int i = 1; i < 240; ++i)
            if (pc::DeltaE(want, palette[static_cast<size_t>(i)]) < pc::DeltaE(want, palette[static_cast<size_t>(best)])) best = i;
        return 16 + best;
    };
    std::vector<pc::TerminalCell> cells;
    for (int y = 0; y < place.rows; ++y) {
        for (int x = 0; x < place.cols; ++x) {
            gint fg = 0, bg = 0;
            chafa_canvas_get_colors_at(canvas, x, y, &fg, &bg);
            pc::TerminalCell c{static_cast<uint32_t>(chafa_canvas_get_char_at(canvas, x, y)), std::max(fg, 0), std::max(bg, 0)};
            if (colours == pc::CellColours::kIndexed240) {
                c.fg = nearest(static_cast<uint32_t>(c.fg));
                c.bg = nearest(static_cast<uint32_t>(c.bg));
            }
            cells.push_back(c);
        }
    }
    chafa_canvas_unref(canvas);
    return cells;
}

} // namespace likeness
