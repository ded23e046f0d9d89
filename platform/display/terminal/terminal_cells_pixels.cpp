// The picture for the sixel and kitty graphics protocols: the screen through
// its palette, converted whole by Chafa into the protocol's escape
// sequences at the cells' size in pixels; see terminal_cells.h.

#include <chafa.h>
#include <sched.h>

#include <algorithm>
#include <cstring>

#include "platform/display/terminal/terminal_cells.h"

namespace pc {

// More threads than this cost more CPU than they save time on a picture
// of this size.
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

void CellCanvas::StartPixels() {
    LimitConverterThreads();
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, cols_, rows_);
    chafa_canvas_config_set_cell_geometry(config, cellWidth_, cellHeight_);
    chafa_canvas_config_set_canvas_mode(config, colours_ == CellColours::kIndexed240 ? CHAFA_CANVAS_MODE_INDEXED_240
                                                                                      : CHAFA_CANVAS_MODE_TRUECOLOR);
    // The picture's own colours, unenhanced.
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_pixel_mode(config, protocol_ == PictureProtocol::kSixel ? CHAFA_PIXEL_MODE_SIXELS
                                                                                      : CHAFA_PIXEL_MODE_KITTY);
    whole_ = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    termInfo_ = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
}

void CellCanvas::ReleasePixels() {
    if (whole_ != nullptr) chafa_canvas_unref(static_cast<ChafaCanvas*>(whole_));
    if (termInfo_ != nullptr) chafa_term_info_unref(static_cast<ChafaTermInfo*>(termInfo_));
    whole_ = nullptr;
    termInfo_ = nullptr;
}

void CellCanvas::DrawPixels(const ScreenView& screen) {
    if (whole_ == nullptr) return;
    // Through the palette; indices beyond its colours show black.
    uint8_t colour[256][3] = {};
    for (int i = 0; i < std::min(screen.colours, 256); ++i)
        for (int k = 0; k < 3; ++k) colour[i][k] = screen.palette[i][k];
    const size_t count = static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height);
    pixelsRgb_.resize(count * 3);
    uint8_t* out = pixelsRgb_.data();
    for (size_t i = 0; i < count; ++i, out += 3) std::memcpy(out, colour[screen.pixels[i]], 3);
    chafa_canvas_draw_all_pixels(static_cast<ChafaCanvas*>(whole_), CHAFA_PIXEL_RGB8, pixelsRgb_.data(),
                                 screen.width, screen.height, screen.width * 3);
}

std::string CellCanvas::PrintPixels() const {
    if (whole_ == nullptr || termInfo_ == nullptr) return {};
    GString* text = chafa_canvas_print(static_cast<ChafaCanvas*>(whole_), static_cast<ChafaTermInfo*>(termInfo_));
    std::string out(text->str, text->len);
    g_string_free(text, TRUE);
    return out;
}

} // namespace pc
