// A terminal capture read back and drawn, and a display's escapes decoded;
// see terminal_capture.h.

#include "tools/terminal_capture.h"

#include <algorithm>
#include <cstdlib>

namespace capture {
namespace {

// Reads one UTF-8 character at text[*at], moving past it.
uint32_t NextChar(std::string_view text, size_t* at) {
    // The lead byte gives the number of continuation bytes, and each adds its low six bits: E2 96
    // 80 goes from 0x02 to 0x96 to 0x2580. At the end of the text the loop stops early and returns
    // the bits read so far.
    const auto b = static_cast<unsigned char>(text[*at]);
    int more = 0;
    uint32_t ch = b;
    if (b >= 0xF0) { more = 3; ch = b & 0x07; }
    else if (b >= 0xE0) { more = 2; ch = b & 0x0F; }
    else if (b >= 0xC0) { more = 1; ch = b & 0x1F; }
    ++*at;
    for (int i = 0; i < more && *at < text.size(); ++i, ++*at)
        ch = (ch << 6) | (static_cast<unsigned char>(text[*at]) & 0x3F);
    return ch;
}

// Applies the codes from left to right to the caller's current colours. Codes it does not
// recognise, such as 1 for bold, leave both unchanged.
void ApplySgr(std::string_view params, Colour* fg, Colour* bg) {
    std::vector<long> p;
    long v = 0;
    bool any = false;
    for (char c : params) {
        if (c >= '0' && c <= '9') {
            v = v * 10 + (c - '0');
            any = true;
        } else if (c == ';' || c == ':') {
            p.push_back(v);
            v = 0;
            any = false;
        }
    }
    // An empty parameter counts as 0, so an empty list or a trailing semicolon resets the colours.
    // Testing p.empty() first keeps params.back() from being called on an empty string.
    if (any || p.empty() || params.back() == ';') p.push_back(v);
    for (size_t i = 0; i < p.size(); ++i) {
        // The bright ranges map to the upper half of the 16 base colours: 34 gives index 4, 94
        // gives index 12.
        const long n = p[i];
        if (n == 0) {
            *fg = {};
            *bg = {};
        } else if (n == 39) {
            *fg = {};
        } else if (n == 49) {
            *bg = {};
        } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
            *fg = {Colour::kIndex, static_cast<uint32_t>(n >= 90 ? n - 90 + 8 : n - 30)};
        } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
            *bg = {Colour::kIndex, static_cast<uint32_t>(n >= 100 ? n - 100 + 8 : n - 40)};
        } else if ((n == 38 || n == 48) && i + 1 < p.size()) {
            Colour c;
            // Extended colours take operands: 5;n is a palette index and 2;r;g;b a direct colour,
            // so 38;2;255;128;0 stores 0xFF8000. Advancing i skips the operands, which would
            // otherwise be read as codes of their own.
            if (p[i + 1] == 5 && i + 2 < p.size()) {
                c = {Colour::kIndex, static_cast<uint32_t>(p[i + 2] & 0xFF)};
                i += 2;
            } else if (p[i + 1] == 2 && i + 4 < p.size()) {
                c = {Colour::kRgb, static_cast<uint32_t>((p[i + 2] & 0xFF) << 16 |
                                                         (p[i + 3] & 0xFF) << 8 | (p[i + 4] & 0xFF))};
                i += 4;
            } else {
                // Without a complete operand list the remaining numbers cannot be told from codes,
                // so the rest is dropped. Colours set by earlier codes stay.
                break;
            }
            (n == 38 ? *fg : *bg) = c;
        }
    }
}

} // namespace

Screen Parse(std::string_view text, int cols, int rows) {
    Screen s;
    s.cols = cols;
    s.rows = rows;
    s.cells.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), Cell{});
    // The current colours live outside the loop, so they carry over from one line to the next
    // until another SGR sequence changes them.
    Colour fg, bg;
    int x = 0, y = 0;
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '\n') {
            ++y;
            x = 0;
            ++at;
            continue;
        }
        if (c == '\x1b' && at + 1 < text.size() && text[at + 1] == '[') {
            size_t end = at + 2;
            while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
            if (end < text.size() && text[end] == 'm') ApplySgr(text.substr(at + 2, end - at - 2), &fg, &bg);
            // For an unterminated sequence, end equals text.size(), so this moves past the end and
            // finishes the loop.
            at = end + 1;
            continue;
        }
        const uint32_t ch = NextChar(text, &at);
        // Control characters are consumed without taking up a column.
        if (ch < 0x20) continue;
        if (x < cols && y < rows) s.cells[static_cast<size_t>(y) * cols + x] = {ch, fg, bg};
        // x advances even beyond the last column, so the excess of a long line is dropped and does
        // not wrap into the next row.
        ++x;
    }
    return s;
}

uint32_t Rgb(const Colour& colour, bool background) {
    if (colour.kind == Colour::kRgb) return colour.value;
    if (colour.kind == Colour::kDefault) return background ? 0x000000 : 0xC0C0C0;
    const uint32_t i = colour.value & 0xFF;
    static const uint32_t kBase[16] = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD,
                                       0x00CDCD, 0xE5E5E5, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00,
                                       0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    if (i < 16) return kBase[i];
    // The grey ramp runs in steps of 10, from 8 at index 232 to 238 at index 255.
    if (i >= 232) {
        const uint32_t g = 8 + 10 * (i - 232);
        return g << 16 | g << 8 | g;
    }
    static const uint32_t kLevel[6] = {0, 95, 135, 175, 215, 255};
    // Indices 16..231 form a 6x6x6 cube with red as the most significant digit: 208 gives n = 192,
    // digits 5, 2, 0 and the colour 0xFF8700.
    const uint32_t n = i - 16;
    return kLevel[n / 36] << 16 | kLevel[n / 6 % 6] << 8 | kLevel[n % 6];
}

// fx runs from the left and fy from the top. Characters without a case or range here return 0, so
// Draw shows just their background.
double Coverage(uint32_t ch, double fx, double fy) {
    const bool left = fx < 0.5, top = fy < 0.5;
    switch (ch) {
    case 0x2580: return top ? 1 : 0;                               // upper half
    case 0x2588: return 1;                                         // full
    case 0x2590: return left ? 0 : 1;                              // right half
    case 0x2591: return 0.25;
    case 0x2592: return 0.5;
    case 0x2593: return 0.75;
    case 0x2594: return fy < 0.125 ? 1 : 0;                        // upper eighth
    case 0x2595: return fx >= 0.875 ? 1 : 0;                       // right eighth
    case 0x2596: return left && !top ? 1 : 0;
    case 0x2597: return !left && !top ? 1 : 0;
    case 0x2598: return left && top ? 1 : 0;
    case 0x2599: return left || !top ? 1 : 0;
    case 0x259A: return left == top ? 1 : 0;
    case 0x259B: return left || top ? 1 : 0;
    case 0x259C: return top || !left ? 1 : 0;
    case 0x259D: return !left && top ? 1 : 0;
    case 0x259E: return left != top ? 1 : 0;
    case 0x259F: return !left || !top ? 1 : 0;
    default: break;
    }
    // The code point offset is the height in eighths: U+2582 covers fy from 0.75 down to the
    // bottom edge.
    if (ch >= 0x2581 && ch <= 0x2587) return fy >= 1.0 - (ch - 0x2580) / 8.0 ? 1 : 0;  // lower eighths
    // Here the width shrinks as the code point rises: U+2589 covers seven eighths and U+258F one
    // eighth.
    if (ch >= 0x2589 && ch <= 0x258F) return fx < (0x2590 - ch) / 8.0 ? 1 : 0;        // left eighths
    return 0;
}

std::vector<uint8_t> Draw(const Screen& screen, int cellWidth, int cellHeight) {
    const size_t width = static_cast<size_t>(screen.cols) * static_cast<size_t>(cellWidth);
    std::vector<uint8_t> rgb(width * static_cast<size_t>(screen.rows) * static_cast<size_t>(cellHeight) * 3);
    for (int cy = 0; cy < screen.rows; ++cy) {
        for (int cx = 0; cx < screen.cols; ++cx) {
            const Cell& cell = screen.At(cx, cy);
            const uint32_t fg = Rgb(cell.fg, false), bg = Rgb(cell.bg, true);
            for (int py = 0; py < cellHeight; ++py) {
                for (int px = 0; px < cellWidth; ++px) {
                    // Sampling at pixel centres keeps both fractions strictly between 0 and 1. In
                    // a cell 8 pixels high the top row has fy = 0.0625, so U+2594 fills exactly
                    // that row.
                    const double a = Coverage(cell.ch, (px + 0.5) / cellWidth, (py + 0.5) / cellHeight);
                    uint8_t* out = &rgb[((static_cast<size_t>(cy) * cellHeight + py) * width +
                                         static_cast<size_t>(cx) * cellWidth + px) * 3];
                    for (int k = 0; k < 3; ++k) {
                        const int shift = 16 - 8 * k;
                        const double v = a * ((fg >> shift) & 0xFF) + (1 - a) * ((bg >> shift) & 0xFF);
                        // Adding 0.5 rounds to nearest: a quarter shade of 255 over 0 is 63.75 and
                        // is stored as 64.
                        out[k] = static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
                    }
                }
            }
        }
    }
    return rgb;
}

// ---- a terminal fed a display's escapes --------------------------------------------

Stream::Stream(int cols, int rows) {
    // Both dimensions must be at least 1, because Sequence clamps the cursor to 0..cols - 1 and
    // 0..rows - 1.
    screen_.cols = cols;
    screen_.rows = rows;
    screen_.cells.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), Cell{});
}

void Stream::Sequence(std::string_view seq) {
    // Marks are compared before the sequence takes effect, so onMark sees the screen from before
    // an erase or cursor move. Sequences ignored below can still match.
    for (size_t m = 0; m < marks.size(); ++m)
        if (seq == marks[m] && onMark != nullptr) onMark(context, *this, m);
    if (seq.size() < 3 || seq[1] != '[') return;
    const char final = seq.back();
    std::string_view body = seq.substr(2, seq.size() - 3);
    // A leading '?' lies above ';', so a body such as ?25 is left alone here.
    if (!body.empty() && (body[0] < '0' || body[0] > ';')) return;   // private modes and the like
    if (final == 'm') {
        ApplySgr(body, &fg_, &bg_);
        return;
    }
    // Starting with one zero guarantees that p[0] exists even for an empty body.
    std::vector<long> p(1, 0);
    for (char c : body) {
        if (c >= '0' && c <= '9') p.back() = p.back() * 10 + (c - '0');
        else if (c == ';') p.push_back(0);
    }
    if (final == 'H') {
        // Positions arrive row first and 1-based, with missing or zero values meaning 1: 5;10H
        // moves to y_ = 4, x_ = 9.
        y_ = std::clamp(static_cast<int>(std::max(p[0], 1L)) - 1, 0, screen_.rows - 1);
        x_ = std::clamp(static_cast<int>(p.size() > 1 ? std::max(p[1], 1L) : 1) - 1, 0, screen_.cols - 1);
    } else if (final == 'C') {
        x_ = std::min(x_ + static_cast<int>(std::max(p[0], 1L)), screen_.cols - 1);
    } else if (final == 'J' && p[0] == 2) {
        // Erased cells take the current background, and the cursor stays where it is.
        for (Cell& c : screen_.cells) c = Cell{' ', {}, bg_};
    }
}

// Input may be split at any byte. Complete sequences and characters are consumed, and an
// unfinished tail waits in pending_ for the next call.
void Stream::Feed(std::string_view bytes) {
    pending_.append(bytes);
    size_t at = 0;
    // The view is taken after the append, which may move the buffer, and is not used once the
    // erase below has run.
    const std::string_view s(pending_);
    while (at < s.size()) {
        const char c = s[at];
        if (c == '\x1b') {
            if (at + 1 >= s.size()) break;
            const char kind = s[at + 1];
            size_t end = std::string_view::npos;
            if (kind == '[') {
                for (size_t i = at + 2; i < s.size(); ++i)
                    if (s[i] >= 0x40 && s[i] <= 0x7E) { end = i + 1; break; }
            } else if (kind == '_' || kind == 'P' || kind == ']') {
                // Control strings run to ESC backslash, so nothing inside them is acted on or
                // drawn.
                const size_t st = s.find("\x1b\\", at + 2);
                if (st != std::string_view::npos) end = st + 2;
            } else {
                end = at + 2;
            }
            if (end == std::string_view::npos) break;
            Sequence(s.substr(at, end - at));
            at = end;
            continue;
        }
        const auto b = static_cast<unsigned char>(c);
        const size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // NextChar would accept a cut-off character, so the whole length must be present first: E2
        // 96 alone waits for its third byte.
        if (at + need > s.size()) break;
        // Newlines and carriage returns are skipped too, so the cursor moves just by sequences and
        // by drawn characters.
        if (b < 0x20) {
            ++at;
            continue;
        }
        size_t next = at;
        const uint32_t ch = NextChar(s, &next);
        at = next;
        if (x_ < screen_.cols && y_ < screen_.rows)
            screen_.cells[static_cast<size_t>(y_) * static_cast<size_t>(screen_.cols) + static_cast<size_t>(x_)] = {ch, fg_, bg_};
        // The cursor stops at the last column without wrapping, so further characters overwrite
        // that cell.
        if (x_ < screen_.cols - 1) ++x_;
    }
    pending_.erase(0, at);
}

} // namespace capture
