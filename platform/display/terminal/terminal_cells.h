// The screen as terminal character cells: Chafa turns the picture into one
// block symbol (or, outside UTF-8, one ASCII character) with a foreground
// and a background colour per cell, and the cells that changed since the
// terminal last showed them are written as escape sequences (cursor moves,
// colours, UTF-8 characters).  The picture is first sampled to 8x8 pixels a
// cell, so that a cell depends on its own pixels alone: only the cells whose
// pixels changed (in mazewalk the view's and the face's) are converted
// again, a cell of one colour is a space on it, a cell whose pixels were
// met before is what they gave then, and Chafa converts the rest side by
// side in one go; each comes out as a whole conversion gives it.  In 256
// colours each cell's colours are the nearest of the palette in a
// perceptual colour space (CIELAB), not by distance in RGB.  Chafa's
// threads are no more than the CPUs the process may run on, and two.  The
// same code serves the terminal display, its benchmarks and its tests,
// which compare a terminal's cells with a screenshot turned into cells here.
//
// Also here: where the 4:3 picture goes in a terminal of a given size and
// cell shape, and the picture for the sixel and kitty graphics protocols
// (whole pictures, as Chafa prints them).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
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
CellPlace PlaceInCells(int termCols, int termRows, int cellWidth, int cellHeight);

enum class PictureProtocol { kSymbols, kSixel, kKitty };

// The characters cells may show: block elements, or (a locale that is not
// UTF-8) printable ASCII.
enum class CellSymbols { kBlocks, kAscii };

// How 256-colour cells pick their colours: the nearest of the palette in
// CIELAB to the colours Chafa finds (as the display does), or, for
// comparison, Chafa's own choice among the palette by distance in RGB (as
// the display did) or in DIN99d.
enum class ColourSpace { kPerceptual, kRgb, kDin99d };

// A cell's pixels as Chafa converts them.
constexpr int kCellPixels = 8;

// A Chafa canvas (a ChafaCanvas*, released with chafa_canvas_unref) that
// converts a picture into cols x rows cells as the display does: the
// picture's own colours unenhanced, block symbols only (or the graphics
// protocol's pixels, for cells of cellWidth x cellHeight pixels).
void* NewCellConverter(int cols, int rows, CellColours colours, PictureProtocol protocol, int cellWidth,
                       int cellHeight, CellSymbols symbols = CellSymbols::kBlocks,
                       ColourSpace space = ColourSpace::kPerceptual);

// Chafa's threads: as many as the CPUs this process may run on.
void LimitConverterThreads();

// The xterm colour of palette index 16..255.
uint32_t Indexed240Rgb(int index);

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
                   int cellHeight = 0, CellSymbols symbols = CellSymbols::kBlocks,
                   ColourSpace space = ColourSpace::kPerceptual);

    // Draws a graphics screen into the cells: only those whose pixels
    // changed since the last Draw are converted again, and of those only
    // the ones whose pixels were not met before (in a cache of some 32,000).
    void Draw(const ScreenView& screen);

    // The cells Chafa converted in the last Draw (block symbols).
    size_t converted() const { return converted_; }

    int cols() const { return cols_; }
    int rows() const { return rows_; }
    CellColours colours() const { return colours_; }
    const std::vector<TerminalCell>& cells() const { return cells_; }

    // The last drawn picture as the graphics protocol's escape sequences
    // (kSixel, kKitty), to be written with the cursor at its top left.
    std::string PrintPixels() const;

private:
    struct Converter {
        int cols, rows;
        void* canvas;           // ChafaCanvas*
    };
    void Release();
    void* ConverterFor(int cols, int rows);
    void Convert(const std::vector<size_t>& list);
    int32_t NearestIndexed240(uint32_t rgb);

    int cols_ = 0, rows_ = 0;
    CellColours colours_ = CellColours::kTrueColour;
    PictureProtocol protocol_ = PictureProtocol::kSymbols;
    CellSymbols symbols_ = CellSymbols::kBlocks;
    ColourSpace space_ = ColourSpace::kPerceptual;
    int cellWidth_ = 0, cellHeight_ = 0;
    bool configured_ = false;
    std::vector<Converter> converters_;   // by size, the latest used first
    void* whole_ = nullptr;     // ChafaCanvas* of a graphics protocol
    void* termInfo_ = nullptr;  // ChafaTermInfo*, for the graphics protocols
    std::vector<uint8_t> rgb_;        // the screen through its palette
    std::vector<uint8_t> sampled_;    // at kCellPixels a cell, rows of cols_ * 8 pixels
    std::vector<uint8_t> lastScreen_; // the screen and colours last sampled
    std::vector<TerminalCell> cells_;
    size_t converted_ = 0;
    std::vector<uint8_t> atlas_;                       // the cells Chafa converts, side by side
    std::unordered_map<std::string, TerminalCell> met_;   // a cell's pixels, what they gave
    std::unordered_map<uint32_t, int32_t> nearest_;   // colours met, their palette index
};

// Appends to *out what turns the terminal's cells `shown` into `next`, the
// picture at `place` (rows of place.cols cells).  `shown` empty: the
// terminal's cells there are unknown and all of them are written.  On
// return `shown` holds `next`.  The cursor and the colours are left where
// the last cell put them.
void AppendCellChanges(std::vector<TerminalCell>* shown, const std::vector<TerminalCell>& next,
                       const CellPlace& place, CellColours colours, std::string* out);

} // namespace pc
