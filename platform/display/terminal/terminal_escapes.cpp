// The cells that changed as escape sequences, in as few bytes as the cells
// allow; see terminal_cells.h.

#include <string>
#include <vector>

#include "platform/display/terminal/terminal_cells.h"

namespace pc {

namespace {

// Turns the difference between the cells shown and the cells wanted into one run of escape
// sequences. AppendCellChanges goes through the rows, gets the cursor to each changed cell by a
// move or by writing the cells between again, and has Writer put the cell in the cheaper of two
// forms that look alike. A Pen records the colours and the cursor that the bytes so far leave
// behind, so every cost depends on what was written before it. The byte counts must agree with
// what is really written, or the wrong form is chosen.
constexpr uint32_t kFullBlock = 0x2588;

// Runs of unchanged cells longer than this are always skipped by a move.
constexpr int kLongestRewrite = 4;

// For v from 0 up, the number of bytes that Number writes; 0 takes one.
size_t Digits(long v) {
    size_t n = 1;
    while (v >= 10) v /= 10, ++n;
    return n;
}

// Writes v's digits at p; returns the end.
char* Number(char* p, long v) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 20);
    while (n > 0) *p++ = digits[--n];
    return p;
}

// Needs room for four bytes at p. The full block, 0x2588, becomes E2 96 88.
char* Utf8(char* p, uint32_t ch) {
    if (ch < 0x80) {
        *p++ = static_cast<char>(ch);
    } else if (ch < 0x800) {
        *p++ = static_cast<char>(0xC0 | (ch >> 6));
        *p++ = static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (ch >> 12));
        *p++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (ch >> 18));
        *p++ = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (ch & 0x3F));
    }
    return p;
}

size_t Utf8Length(uint32_t ch) { return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4; }

// The terminal as the escapes leave it: the pen's colours (-1 unknown) and
// the cursor (terminal coordinates, 0-based; -1 unknown).
struct Pen {
    // No colour from 0 up equals -1, so the first cell sets the colours it needs.
    int32_t fg = -1, bg = -1;
    int x = -1, y = -1;
};

class Writer {
public:
    Writer(CellColours colours, bool blocks, std::string* out) : colours_(colours), blocks_(blocks), out_(out) {}

    // Bytes of the cell's cheapest form with the pen as it stands; `form`
    // gets that form.
    size_t Cheapest(const TerminalCell& cell, const Pen& pen, TerminalCell* form) const {
        *form = cell;
        size_t best = Cost(cell, pen);
        TerminalCell other = cell;
        // A blank in colour B looks the same as a full block with B as its foreground. With
        // indexed colours and a pen whose foreground is already 5, a blank on 5 costs 10 bytes
        // where the background must change, the block only 3.
        if (cell.ch == ' ') {
            if (!blocks_) return best;
            other = {kFullBlock, cell.bg, cell.bg};
        } else if (const uint32_t inverted = InvertedSymbol(cell.ch); inverted != 0) {
            other = {inverted, cell.bg, cell.fg};
        } else {
            return best;
        }
        // On a tie the cell keeps the form it came in.
        if (const size_t c = Cost(other, pen); c < best) {
            best = c;
            *form = other;
        }
        return best;
    }

    // Writes the cell (in its cheapest form) at the cursor.
    void Write(const TerminalCell& cell, Pen* pen) {
        TerminalCell form;
        Cheapest(cell, *pen, &form);
        // A space shows no foreground and a full block no background. The unseen colour is not
        // sent, and the pen must then keep its old value for it.
        const bool needFg = form.ch != ' ' && form.fg != pen->fg;
        const bool needBg = form.ch != kFullBlock && form.bg != pen->bg;
        // The longest case is 40 bytes: two true colours of 16 each, the separator, the escape's 3
        // and a character of 4.
        char bytes[64];
        char* p = bytes;
        if (needFg || needBg) {
            *p++ = '\x1b';
            *p++ = '[';
            if (needFg) p = Colour(p, false, form.fg);
            if (needFg && needBg) *p++ = ';';
            if (needBg) p = Colour(p, true, form.bg);
            *p++ = 'm';
            if (needFg) pen->fg = form.fg;
            if (needBg) pen->bg = form.bg;
        }
        p = Utf8(p, form.ch);
        out_->append(bytes, static_cast<size_t>(p - bytes));
        ++pen->x;
    }

    // Bytes of the cells given written from the pen as it stands.
    size_t RewriteCost(const TerminalCell* cells, int n, Pen pen) const {
        size_t sum = 0;
        for (int i = 0; i < n; ++i) {
            TerminalCell form;
            sum += Cheapest(cells[i], pen, &form);
            // Changes the pen as Write would, but on a copy, so the sum is exact and the caller's
            // pen stays as it was.
            if (form.ch != ' ') pen.fg = form.fg;
            if (form.ch != kFullBlock) pen.bg = form.bg;
        }
        return sum;
    }

private:
    size_t ColourLength(int32_t c) const {
        if (colours_ != CellColours::kTrueColour) return 5 + Digits(c & 0xFF);   // 38;5;N
        return 7 + Digits((c >> 16) & 0xFF) + Digits((c >> 8) & 0xFF) + Digits(c & 0xFF);   // 38;2;R;G;B
    }

    size_t Cost(const TerminalCell& form, const Pen& pen) const {
        const bool needFg = form.ch != ' ' && form.fg != pen.fg;
        const bool needBg = form.ch != kFullBlock && form.bg != pen.bg;
        size_t n = Utf8Length(form.ch);
        // The 3 are Esc, the bracket and the closing m.
        if (needFg || needBg) n += 3 + (needFg ? ColourLength(form.fg) : 0) + (needBg ? ColourLength(form.bg) : 0) +
                                   (needFg && needBg ? 1 : 0);
        return n;
    }

    char* Colour(char* p, bool background, int32_t c) const {
        *p++ = background ? '4' : '3';
        *p++ = '8';
        *p++ = ';';
        if (colours_ == CellColours::kTrueColour) {
            *p++ = '2';
            *p++ = ';';
            p = Number(p, (c >> 16) & 0xFF);
            *p++ = ';';
            p = Number(p, (c >> 8) & 0xFF);
            *p++ = ';';
            return Number(p, c & 0xFF);
        }
        *p++ = '5';
        *p++ = ';';
        return Number(p, c & 0xFF);
    }

    CellColours colours_;
    bool blocks_;
    std::string* out_;
};

} // namespace

TerminalCell Canonical(const TerminalCell& cell) {
    // The foreground of a blank cannot be seen, so it is set to the background; blanks that look
    // alike then compare equal.
    if (cell.ch == ' ') return {' ', cell.bg, cell.bg};
    if (cell.ch == kFullBlock) return {' ', cell.fg, cell.fg};
    if (SymbolMask(cell.ch) == 0) return cell;   // not a block element
    // A block element in a single colour is just a blank.
    if (cell.fg == cell.bg) return {' ', cell.bg, cell.bg};
    if (DrawnInverted(cell.ch)) return {InvertedSymbol(cell.ch), cell.bg, cell.fg};
    return cell;
}

void AppendCellChanges(std::vector<TerminalCell>* shown, const std::vector<TerminalCell>& next,
                       const CellPlace& place, CellColours colours, CellSymbols symbols, std::string* out) {
    // A different size means the old cells cannot be matched by position: everything is written,
    // and shown is not indexed at all.
    const bool all = shown->size() != next.size();
    Writer writer(colours, symbols == CellSymbols::kBlocks, out);
    out->reserve(out->size() + next.size() * 8);
    // Starts unknown on each call, so the first cell written sends its position and colours
    // without relying on the last frame.
    Pen pen;
    const auto cols = static_cast<size_t>(place.cols);
    for (int y = 0; y < place.rows; ++y) {
        const size_t row = static_cast<size_t>(y) * cols;
        if (row + cols > next.size()) break;
        for (int x = 0; x < place.cols; ++x) {
            const TerminalCell& cell = next[row + static_cast<size_t>(x)];
            if (!all && (*shown)[row + static_cast<size_t>(x)] == cell) continue;
            const int tx = place.x + x;
            const int ty = place.y + y;
            char move[32];
            char* p = move;
            // A new row is reached by absolute position, counted from 1. Where the cursor already
            // stands at the cell, neither branch runs and no move is sent.
            if (ty != pen.y || tx < pen.x) {
                *p++ = '\x1b';
                *p++ = '[';
                p = Number(p, ty + 1);
                *p++ = ';';
                p = Number(p, tx + 1);
                *p++ = 'H';
            } else if (tx > pen.x) {
                // The unchanged cells between written again where that is
                // shorter than the move over them.
                const int gap = tx - pen.x;
                // A move of one column needs no number: a gap of 1 costs 3 bytes, a gap of 4 costs
                // 4.
                const size_t cost = gap > 1 ? 3 + Digits(gap) : 3;
                const TerminalCell* between = &next[row + static_cast<size_t>(x - gap)];
                if (gap <= kLongestRewrite && writer.RewriteCost(between, gap, pen) < cost) {
                    // Each Write steps the pen one column, so it ends at tx and the move stays
                    // empty.
                    for (int i = 0; i < gap; ++i) writer.Write(between[i], &pen);
                } else {
                    *p++ = '\x1b';
                    *p++ = '[';
                    if (gap > 1) p = Number(p, gap);
                    *p++ = 'C';
                }
            }
            out->append(move, static_cast<size_t>(p - move));
            pen.x = tx;
            pen.y = ty;
            writer.Write(cell, &pen);
        }
    }
    *shown = next;
}

} // namespace pc
