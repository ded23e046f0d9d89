// The screen as sixel pictures, at the terminal's own pixels: the largest
// 4:3 picture that fits both the cells it may cover and the largest picture
// the terminal takes, centred at a cell, each of its pixels the screen's
// pixel under it (nearest, no smoothing) as a colour register
// (terminal_registers.h).  Only what changed is sent: the rectangles of
// cells whose pixels changed since the last frame (in mazewalk the view
// and the face), each a sixel picture of its own written with the cursor
// at its top left cell; every pixel of a rectangle is drawn, so nothing of
// the last picture shows through.  The registers are defined once a
// palette (where the terminal keeps them from one picture to the next,
// its private-registers mode off), else in every picture that uses them.
//
// Not done: pixel aspect ratios other than 1:1, scrolling (the caller
// keeps the picture off the terminal's last row).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/terminal/terminal_registers.h"
#include "platform/media/screen_view.h"

namespace pc {

// Where a picture of pixels goes: its top left cell (0-based), the cells
// it covers (the last column and row perhaps in part), its size in pixels
// and the cells' size in pixels.
struct PixelPlace {
    int x = 0, y = 0, cols = 0, rows = 0;
    int width = 0, height = 0;
    int cellWidth = 0, cellHeight = 0;
    bool operator==(const PixelPlace&) const = default;
};

// Cells of this many pixels where the terminal does not say.
inline constexpr int kAssumedCellWidth = 8, kAssumedCellHeight = 16;
// The largest picture where the terminal does not say (xterm's default).
inline constexpr int kSafePictureSize = 1000;

// The largest 4:3 picture within termCols x termRows cells of cellWidth x
// cellHeight pixels (0: not known) and within maxWidth x maxHeight pixels
// (0: not known), centred on the cells at a cell's corner.
PixelPlace PlacePixels(int termCols, int termRows, int cellWidth, int cellHeight, int maxWidth, int maxHeight);

class SixelPicture {
public:
    // Where the picture goes, the terminal's registers (at least 2), and
    // whether it keeps them from one picture to the next.  Forgets what
    // was shown when anything changed.
    void Configure(const PixelPlace& place, int registers, bool sharedRegisters);
    // The terminal shows nothing of the picture (the screen was cleared).
    void Forget();

    // Appends to *out what brings the terminal from the picture last drawn
    // to `screen` (nothing when no pixel changed); the cursor is left
    // wherever the last rectangle put it.
    void Draw(const ScreenView& screen, std::string* out);

    const PixelPlace& place() const { return place_; }
    // The picture last drawn, a register a pixel (rows of place().width).
    const std::vector<uint8_t>& shown() const { return shown_; }
    // The rectangles the last Draw sent.
    int rectangles() const { return rectangles_; }

private:
    struct Rect {
        int x0, y0, x1, y1;   // cells, half-open
    };
    void Encode(const Rect& cells, bool defineRegisters, std::string* out);

    PixelPlace place_;
    int registerCount_ = 256;
    bool shared_ = false;
    bool registersSent_ = false;
    SixelRegisters registers_;
    std::vector<uint8_t> shown_;        // what the terminal shows, empty when nothing
    std::vector<uint8_t> next_;         // the picture being drawn
    std::vector<uint8_t> lastScreen_;   // the screen last drawn
    std::vector<uint8_t> changed_;      // a flag a cell
    std::vector<uint8_t> bits_;         // a band's sixels, a row of them a register
    int rectangles_ = 0;
};

} // namespace pc
