// The screen as terminal character cells: Chafa turns the picture into one
// block symbol with a foreground and a background colour per cell (in bands
// of rows, each converted again only when its part changed), and the
// cells that changed since the terminal last showed them are written as
// escape sequences (cursor moves, colours, UTF-8 characters).  The same
// code serves the terminal display, its benchmark and its tests, which
// compare a terminal's cells with a screenshot turned into cells here.
//
// Also here: where the 4:3 picture goes in a terminal of a given size and
// cell shape, and the picture for the sixel and kitty graphics protocols
// (whole pictures, as Chafa prints them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/backend.h"

namespace pc {

enum class CellColours {
    kTrueColour,   // 24-bit colours (38;2 / 48;2)
    kIndexed240,   // the 256-colour palette less its 16 themeable colours (38;5 / 48;5)
};

struct TerminalCell {
    uint32_t ch = ' ';          // Unicode code point
    int32_t fg = 0, bg = 0;     // packed 0xRRGGBB, or a palette index
    bool operator==(const TerminalCell&) const = default;
};

// A rectangle of cells, 0-based from the terminal's top left corner.
struct CellPlace {
    int x = 0, y = 0, cols = 0, rows = 0;
    bool operator==(const CellPlace&) const = default;
};

// The largest 4:3 picture (in pixels of cellWidth x cellHeight cells) that
// fits a terminal of termCols x termRows, centred.  Cell sizes of 0 mean
// cells twice as tall as wide.
CellPlace PlacePicture(int termCols, int termRows, int cellWidth, int cellHeight);

enum class PictureProtocol { kSymbols, kSixel, kKitty };

// Block symbols are converted in bands of this many cell rows, and a band
// only when its part of the screen changed.
constexpr int kBandRows = 10;

// The first screen row of cell row `cellRow` of a picture of `rows` rows
// drawn from a screen `height` pixels high.
int BandSourceRow(int cellRow, int rows, int height);

// A Chafa canvas (a ChafaCanvas*, released with chafa_canvas_unref) that
// converts a picture into cols x rows cells as the display does: the
// picture's own colours unenhanced, block symbols only (or the graphics
// protocol's pixels, for cells of cellWidth x cellHeight pixels).
void* NewCellConverter(int cols, int rows, CellColours colours, PictureProtocol protocol, int cellWidth,
                       int cellHeight);

class CellCanvas {
public:
    CellCanvas();
    ~CellCanvas();
    CellCanvas(const CellCanvas&) = delete;
    CellCanvas& operator=(const CellCanvas&) = delete;

    // The picture's size in cells (and, for the graphics protocols, the
    // cells' size in pixels).  Keeps the canvas when nothing changed.
    void Configure(int cols, int rows, CellColours colours,
                   PictureProtocol protocol = PictureProtocol::kSymbols, int cellWidth = 0,
                   int cellHeight = 0);

    // Draws a graphics screen into the cells.
    void Draw(const ScreenView& screen);

    int cols() const { return cols_; }
    int rows() const { return rows_; }
    CellColours colours() const { return colours_; }
    const std::vector<TerminalCell>& cells() const { return cells_; }

    // The last drawn picture as the graphics protocol's escape sequences
    // (kSixel, kKitty), to be written with the cursor at its top left.
    std::string PrintPixels() const;

private:
    void Release();

    int cols_ = 0, rows_ = 0;
    CellColours colours_ = CellColours::kTrueColour;
    PictureProtocol protocol_ = PictureProtocol::kSymbols;
    int cellWidth_ = 0, cellHeight_ = 0;
    std::vector<void*> bands_;  // ChafaCanvas*, top to bottom
    void* termInfo_ = nullptr;  // ChafaTermInfo*, for the graphics protocols
    std::vector<uint8_t> rgb_;
    std::vector<uint8_t> drawnRgb_;   // the screen the cells were converted from
    std::vector<TerminalCell> cells_;
};

// Appends to *out what turns the terminal's cells `shown` into `next`, the
// picture at `place` (rows of place.cols cells).  `shown` empty: the
// terminal's cells there are unknown and all of them are written.  On
// return `shown` holds `next`.  The cursor and the colours are left where
// the last cell put them.
void AppendCellChanges(std::vector<TerminalCell>* shown, const std::vector<TerminalCell>& next,
                       const CellPlace& place, CellColours colours, std::string* out);

} // namespace pc
