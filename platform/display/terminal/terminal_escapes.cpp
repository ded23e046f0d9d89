// The cells that changed as escape sequences; see terminal_cells.h.

#include <string>
#include <vector>

#include "platform/display/terminal/terminal_cells.h"

namespace pc {

// ---- the changes as escape sequences ----------------------------------------------

namespace {

// Compares the grid of cells already on the terminal with the next one and appends the bytes that
// turn the one into the other. AppendCellChanges walks the grid row by row, skips the cells that
// LooksSame finds alike, and for the others has the Append helpers write a cursor move, a colour
// change and the character. It tracks the cursor and the two colours it last set, so that a run of
// changed cells needs few escapes. The shown grid carries the state from one call to the next: the
// output of each call must reach the terminal, in order.
constexpr uint32_t kFullBlock = 0x2588;

// The digits come out lowest first, so they are stored and then written from the end: 205 is
// stored as 5, 0, 2. The loop tests at its end, so that 0 still gives one digit.
void AppendNumber(std::string* out, long v) {
    if (v < 0) {
        out->push_back('-');
        v = -v;
    }
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 20);
    while (n > 0) out->push_back(digits[--n]);
}

// Writes the parameters only, without the introducer or the final m, so that the caller can join
// both colours in one sequence. In true colour c is 0xRRGGBB: 0xFF8000 as a foreground gives
// 38;2;255;128;0. Otherwise its low byte is a palette index, after 5;.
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

// The first byte tells the length and each later one carries six bits: 0x2588 becomes E2 96 88.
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
    // With different sizes, as when shown is empty, every cell is drawn, and the test in the loop
    // never indexes shown.
    const bool all = shown->size() != next.size();
    int32_t penFg = -1, penBg = -1;    // unknown at first
    int cursorX = -1, cursorY = -1;    // terminal coordinates, 0-based
    size_t i = 0;
    for (int y = 0; y < place.rows; ++y) {
        for (int x = 0; x < place.cols; ++x, ++i) {
            // This leaves the inner loop only, but i stays at the end, so the rows that remain
            // stop here too.
            if (i >= next.size()) break;
            const TerminalCell& cell = next[i];
            if (!all && LooksSame((*shown)[i], cell)) continue;
            const int tx = place.x + x;
            const int ty = place.y + y;
            // A new row needs a full address, counted from 1. Within a row a gap takes a relative
            // move: with the cursor at column 5, a change at column 8 gives a count of 3, and one
            // at column 6 no count, which means 1.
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
            // A colour that would not show is neither sent nor recorded, so the pen keeps what the
            // terminal really has for later cells to compare with.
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
            // Printing moves the cursor one column on, which relies on each cell's character being
            // one column wide.
            cursorX = tx + 1;
            cursorY = ty;
        }
    }
    *shown = next;
}

} // namespace pc
