// A terminal's cells as tmux's `capture-pane -p -e` prints them (text with
// SGR colour sequences), read back into characters and colours, and drawn
// as a picture: the block elements (U+2580..U+259F) by their geometry,
// other characters as their cell's background.  The terminal tests read
// captures with it; capture_png turns one into a PNG for the docs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace capture {

struct Colour {
    enum Kind : uint8_t { kDefault, kIndex, kRgb } kind = kDefault;
    uint32_t value = 0;           // palette index, or packed 0xRRGGBB
    bool operator==(const Colour&) const = default;
};

struct Cell {
    uint32_t ch = ' ';
    Colour fg, bg;
};

struct Screen {
    int cols = 0, rows = 0;
    std::vector<Cell> cells;      // rows of `cols`
    const Cell& At(int x, int y) const { return cells[static_cast<size_t>(y) * cols + x]; }
};

// A terminal fed the escapes a display writes: the cursor moves (CUP, CUF),
// colours (SGR), erasing the screen (ED 2) and characters in UTF-8; other
// sequences and control strings pass without effect.  `marks` counts the
// sequences Feed was asked to watch for (a frame's first bytes, say), and
// `onMark` is called as each is reached, the screen as it stands then.
class Stream {
public:
    Stream(int cols, int rows);
    void Feed(std::string_view bytes);
    const Screen& screen() const { return screen_; }
    // Sequences (each whole, e.g. "\x1b[?25l") on whose arrival onMark runs.
    std::vector<std::string> marks;
    void (*onMark)(void* context, const Stream& stream, size_t mark) = nullptr;
    void* context = nullptr;

private:
    void Sequence(std::string_view seq);
    Screen screen_;
    Colour fg_, bg_;
    int x_ = 0, y_ = 0;
    std::string pending_;   // an unfinished sequence or character
};

// Reads a capture of a cols x rows pane; lines beyond `rows` and cells
// beyond `cols` are dropped, missing ones are blank.
Screen Parse(std::string_view text, int cols, int rows);

// The colour as 0xRRGGBB: the xterm 256-colour palette for indices, light
// grey on black for the defaults.
uint32_t Rgb(const Colour& colour, bool background);

// Fraction of the cell's area at (fx, fy) in [0, 1) that the character's
// foreground covers (0 or 1; shades give their density).
double Coverage(uint32_t ch, double fx, double fy);

// The screen as rows of RGB pixels, cellWidth x cellHeight per cell.
std::vector<uint8_t> Draw(const Screen& screen, int cellWidth, int cellHeight);

} // namespace capture
