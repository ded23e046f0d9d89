// The screen as terminal character cells: each cell one block symbol (or,
// outside UTF-8, a space) with a foreground and a background colour, and
// the cells that changed since the terminal last showed them written as
// escape sequences (cursor moves, colours, UTF-8 characters).
//
// A cell is the screen's palette indices under it, sampled 8x8, so that it
// depends on its own pixels alone: only the cells whose pixels changed (in
// mazewalk the view's and the face's) are made again; a cell of one colour
// is a space on it; a cell whose samples were met before is what they gave
// then (a memo of some 32,000, keyed by a 64-bit hash of the samples, made
// once); the rest are fitted with a symbol and two of their own colours
// (terminal_cell_fit.h), on the calling thread.  In 256 colours the
// colours are the palette's nearest to the eye, or, dithered, mixes of two
// of them (terminal_colour.h): a cell of one colour as a pattern of
// quadrants in the two, the colours of other cells chosen between the two
// by an ordered dither over the cells.  The same code serves the terminal
// display, its benchmarks and its tests, which compare a terminal's cells
// with a screenshot turned into cells here.
//
// Also here: where the 4:3 picture goes in a terminal of a given size and
// cell shape (never more cells than add detail to a 320x200 screen, however
// large the terminal says it is).  The sixel and kitty pictures are
// terminal_sixel.h's and terminal_kitty.h's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/backend.h"
#include "platform/display/terminal/terminal_cell_fit.h"
#include "platform/display/terminal/terminal_colour.h"

namespace pc {

enum class CellColours {
    kTrueColour,   // 24-bit colours (38;2 / 48;2)
    kIndexed240,   // the 256-colour palette less its 16 themeable colours (38;5 / 48;5)
};

// A cell as it looks: the symbol's shape in fg, the rest in bg.  The cells
// a canvas makes are in one form for each look (see Canonical), so that
// two cells look alike exactly when they are equal.
struct TerminalCell {
    uint32_t ch = ' ';          // Unicode code point
    int32_t fg = 0, bg = 0;     // packed 0xRRGGBB, or a palette index
    bool operator==(const TerminalCell&) const = default;
};

// The one form of the cell's look: a cell of one colour is a space, a
// symbol drawn inverted is the symbol with its colours swapped.
TerminalCell Canonical(const TerminalCell& cell);

// A rectangle of cells, 0-based from the terminal's top left corner.
struct CellPlace {
    int x = 0, y = 0, cols = 0, rows = 0;
    bool operator==(const CellPlace&) const = default;
};

// The most cells a picture takes: beyond about 320x100 block cells a
// 320x200 screen gains no detail, and the rest of a larger terminal is
// left blank.
constexpr int kMaxPictureCols = 320;
constexpr int kMaxPictureRows = 100;

// The largest 4:3 picture (in pixels of cellWidth x cellHeight cells) that
// fits a terminal of termCols x termRows, and kMaxPictureCols x
// kMaxPictureRows, centred.  Cell sizes of 0 mean cells twice as tall as
// wide.
CellPlace PlaceInCells(int termCols, int termRows, int cellWidth, int cellHeight);

enum class PictureProtocol { kSymbols, kSixel, kKitty };

// The characters cells may show: block elements, or (a locale that is not
// UTF-8) spaces.
enum class CellSymbols { kBlocks, kAscii };

// 256-colour cells: each colour the nearest of the palette, or dithered.
enum class CellDither { kOrdered, kNone };

class CellCanvas {
public:
    CellCanvas();
    ~CellCanvas();
    CellCanvas(const CellCanvas&) = delete;
    CellCanvas& operator=(const CellCanvas&) = delete;

    // The picture's size in cells.  Keeps the canvas when nothing changed.
    void Configure(int cols, int rows, CellColours colours, CellSymbols symbols = CellSymbols::kBlocks,
                   CellDither dither = CellDither::kOrdered);

    // Draws a graphics screen into the cells: only those whose pixels
    // changed since the last Draw are made again, and of those only the
    // ones of more than one colour whose samples were not met before are
    // fitted afresh.
    void Draw(const ScreenView& screen);

    // The cells fitted afresh in the last Draw.
    size_t converted() const { return converted_; }

    int cols() const { return cols_; }
    int rows() const { return rows_; }
    CellColours colours() const { return colours_; }
    const std::vector<TerminalCell>& cells() const { return cells_; }

private:
    struct Memo {
        uint64_t key = 0;       // 0: empty
        CellFit fit;
    };
    void Release();
    bool TakePalette(const ScreenView& screen);
    void Sample(const ScreenView& screen);
    TerminalCell Coloured(const CellFit& fit, int cx, int cy) const;
    uint64_t KeyOf(const uint8_t* samples);
    CellFit Fitted(uint64_t key, const uint8_t* samples);

    int cols_ = 0, rows_ = 0;
    CellColours colours_ = CellColours::kTrueColour;
    CellSymbols symbols_ = CellSymbols::kBlocks;
    CellDither dither_ = CellDither::kOrdered;
    bool configured_ = false;
    std::vector<TerminalCell> cells_;
    size_t converted_ = 0;

    // The screen last drawn, its palette, and how the cells sample it.
    std::vector<uint8_t> lastScreen_;
    uint8_t palette_[256][3] = {};
    int paletteColours_ = -1;
    uint32_t rgb_[256] = {};
    int sampledWidth_ = 0, sampledHeight_ = 0;
    std::vector<int32_t> rowOf_, colOf_;        // the screen row and column of each sample
    std::vector<uint8_t> rowChanged_, colChanged_;
    struct Pending {
        int cx;
        uint64_t key;
    };
    std::vector<uint8_t> rowSamples_;           // a row's changed cells, sampled
    std::vector<Pending> rowCells_;
    CellPalette cellPalette_;
    Palette240 palette240_;
    std::vector<Memo> memo_;
};

// Appends to *out what turns the terminal's cells `shown` into `next`, the
// picture at `place` (rows of place.cols cells).  `shown` empty: the
// terminal's cells there are unknown and all of them are written.  On
// return `shown` holds `next`.  Each cell is written in whichever of its
// forms (a symbol or its inverse, a space or a full block) needs fewer
// colours changed; a run of unchanged cells is skipped by a cursor move only
// where writing them again would take more bytes.  The cursor and the
// colours are left where the last cell put them.  Outside UTF-8 (kAscii)
// no block element is written.
void AppendCellChanges(std::vector<TerminalCell>* shown, const std::vector<TerminalCell>& next,
                       const CellPlace& place, CellColours colours, CellSymbols symbols, std::string* out);

} // namespace pc
