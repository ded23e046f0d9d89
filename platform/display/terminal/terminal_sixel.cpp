// The screen as sixel pictures; see terminal_sixel.h.

#include "platform/display/terminal/terminal_sixel.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace pc {

// Turns a screen of palette indices into sixel pictures, sending only what changed. PlacePixels
// fixes the picture's size and cell position, and Configure keeps that place and forgets the old
// picture when it differs. Draw scales the screen into register numbers, compares them with
// shown_, flags the cells that differ and joins them into rectangles, which Encode writes from
// shown_. shown_, lastScreen_ and registersSent_ stand for what the terminal holds, so Forget must
// be called whenever its screen is cleared, or later frames leave holes.
PixelPlace PlacePixels(int termCols, int termRows, int cellWidth, int cellHeight, int maxWidth, int maxHeight) {
    if (cellWidth <= 0 || cellHeight <= 0) {
        cellWidth = kAssumedCellWidth;
        cellHeight = kAssumedCellHeight;
    }
    if (maxWidth <= 0 || maxHeight <= 0) maxWidth = maxHeight = kSafePictureSize;
    termCols = std::max(termCols, 1);
    termRows = std::max(termRows, 1);
    const int64_t limitWidth = std::min<int64_t>(int64_t{termCols} * cellWidth, maxWidth);
    const int64_t limitHeight = std::min<int64_t>(int64_t{termRows} * cellHeight, maxHeight);
    // Width is tried first, then height if that is too tall. With 80x24 cells of 8x16 the limits
    // are 640x384: 640 wide would need 480 rows, so the picture becomes 512x384, covering 64x24
    // cells from column 8, row 0.
    int64_t width = limitWidth, height = width * 3 / 4;
    if (height > limitHeight) {
        height = limitHeight;
        width = height * 4 / 3;
    }
    PixelPlace p;
    // Tiny limits could round a side down to zero; 4x3 is the least size.
    p.width = static_cast<int>(std::max<int64_t>(width, 4));
    p.height = static_cast<int>(std::max<int64_t>(height, 3));
    p.cellWidth = cellWidth;
    p.cellHeight = cellHeight;
    // Rounded up, so a partly covered last cell counts.
    p.cols = (p.width + cellWidth - 1) / cellWidth;
    p.rows = (p.height + cellHeight - 1) / cellHeight;
    p.x = std::max((termCols - p.cols) / 2, 0);
    p.y = std::max((termRows - p.rows) / 2, 0);
    return p;
}

void SixelPicture::Configure(const PixelPlace& place, int registers, bool sharedRegisters) {
    registers = std::clamp(registers, 2, 256);
    // An unchanged setup keeps the shown picture, so repeating the call costs no redraw.
    if (place == place_ && registers == registerCount_ && sharedRegisters == shared_) return;
    place_ = place;
    registerCount_ = registers;
    shared_ = sharedRegisters;
    Forget();
}

void SixelPicture::Forget() {
    // An empty shown_ fails Draw's size test, which makes the next frame a full one.
    shown_.clear();
    lastScreen_.clear();
    registersSent_ = false;
}

namespace {

void AppendNumber(std::string* out, int v) {
    // Ten digits hold any 32-bit value; they are produced last digit first, then written in
    // reverse.
    char digits[12];
    int n = 0;
    unsigned u = v < 0 ? 0U : static_cast<unsigned>(v);
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u > 0);
    while (n > 0) out->push_back(digits[--n]);
}

// `n` sixels of one kind, run-length coded where that is shorter.
void AppendRun(std::string* out, char sixel, int n) {
    if (n <= 0) return;
    // A coded run takes at least three characters ("!4?"), so it gains only from four on.
    if (n > 3) {
        out->push_back('!');
        AppendNumber(out, n);
        out->push_back(sixel);
    } else {
        out->append(static_cast<size_t>(n), sixel);
    }
}

} // namespace

void SixelPicture::Draw(const ScreenView& screen, std::string* out) {
    rectangles_ = 0;
    if (screen.pixels == nullptr || screen.width <= 0 || screen.height <= 0 || place_.width <= 0) return;
    const int w = place_.width, h = place_.height;
    const size_t pixels = static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height);
    if (registers_.Set(screen.palette, screen.colours, registerCount_)) {
        shown_.clear();             // the colours of every pixel may have changed
        // Registers the terminal has kept still hold the old palette's colours.
        registersSent_ = false;
    }
    // With nothing to compare against, every cell is flagged and no row is skipped below.
    const bool all = shown_.size() != static_cast<size_t>(w) * static_cast<size_t>(h) ||
                     lastScreen_.size() != pixels;
    if (all) shown_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    changed_.assign(static_cast<size_t>(place_.cols) * static_cast<size_t>(place_.rows), all ? 1 : 0);
    // The screen column under each picture pixel's centre. For 320 columns drawn 512 wide, pixel 0
    // takes column 0 and pixel 511 takes 1023 * 320 / 1024 = 319, so the index stays below the
    // screen's width.
    std::vector<int> fromX(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        fromX[static_cast<size_t>(x)] = static_cast<int>((int64_t{2} * x + 1) * screen.width / (int64_t{2} * w));
    std::vector<uint8_t> row(static_cast<size_t>(w));
    const int cw = place_.cellWidth, ch = place_.cellHeight;
    for (int y = 0; y < h; ++y) {
        const int sy = static_cast<int>((int64_t{2} * y + 1) * screen.height / (int64_t{2} * h));
        const uint8_t* from = screen.pixels + static_cast<size_t>(sy) * static_cast<size_t>(screen.width);
        // A picture row depends only on its screen row, its position and the palette, so an
        // unchanged source leaves shown_ right as it is.
        if (!all && std::memcmp(from, lastScreen_.data() + static_cast<size_t>(sy) * static_cast<size_t>(screen.width),
                                static_cast<size_t>(screen.width)) == 0)
            continue;
        for (int x = 0; x < w; ++x) row[static_cast<size_t>(x)] = registers_.At(from[fromX[static_cast<size_t>(x)]], x, y);
        uint8_t* to = shown_.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        if (!all) {
            uint8_t* flags = &changed_[static_cast<size_t>(y / ch) * static_cast<size_t>(place_.cols)];
            for (int cx = 0; cx < place_.cols; ++cx) {
                const int x0 = cx * cw, n = std::min(cw, w - x0);
                // Compared before the row is copied over shown_, which still holds what the
                // terminal displays.
                if (flags[cx] == 0 && std::memcmp(&row[static_cast<size_t>(x0)], to + x0, static_cast<size_t>(n)) != 0)
                    flags[cx] = 1;
            }
        }
        std::memcpy(to, row.data(), row.size());
    }
    // Updated only after the loop, since several picture rows may read the same screen row.
    lastScreen_.assign(screen.pixels, screen.pixels + pixels);

    // The changed cells as rectangles: each row's runs (gaps of a cell
    // bridged), a run carried down while the rows below have the same.
    std::vector<Rect> open, done;
    for (int cy = 0; cy < place_.rows; ++cy) {
        std::vector<Rect> runs;
        const uint8_t* flags = &changed_[static_cast<size_t>(cy) * static_cast<size_t>(place_.cols)];
        for (int cx = 0; cx < place_.cols;) {
            if (flags[cx] == 0) {
                ++cx;
                continue;
            }
            // Flags 1 0 1 1 0 0 give one run with end 4: the single gap is bridged, the double one
            // ends it.
            int end = cx + 1;
            while (end < place_.cols && (flags[end] != 0 || (end + 1 < place_.cols && flags[end + 1] != 0))) ++end;
            runs.push_back({cx, cy, end, cy + 1});
            cx = end;
        }
        std::vector<Rect> still;
        for (const Rect& r : open) {
            const auto same = std::find_if(runs.begin(), runs.end(), [&](const Rect& n) { return n.x0 == r.x0 && n.x1 == r.x1; });
            if (same != runs.end()) {
                // Only a run with exactly the same columns extends a rectangle; it is then erased
                // from runs so that it does not also start a new one.
                still.push_back({r.x0, r.y0, r.x1, cy + 1});
                runs.erase(same);
            } else {
                done.push_back(r);
            }
        }
        still.insert(still.end(), runs.begin(), runs.end());
        open = std::move(still);
    }
    // Rectangles still open reach the picture's last row.
    done.insert(done.end(), open.begin(), open.end());
    for (const Rect& r : done) {
        // Kept registers are defined with the first rectangle only; otherwise each picture must
        // carry its own.
        Encode(r, !shared_ || !registersSent_, out);
        registersSent_ = true;
        ++rectangles_;
    }
}

// One rectangle of cells as a sixel picture at its top left cell: the
// registers it uses defined first where it must, then its bands of six
// rows, each register's sixels from the band's left edge to its last.
void SixelPicture::Encode(const Rect& cells, bool defineRegisters, std::string* out) {
    const int w = place_.width;
    const int x0 = cells.x0 * place_.cellWidth, x1 = std::min(cells.x1 * place_.cellWidth, w);
    const int y0 = cells.y0 * place_.cellHeight, y1 = std::min(cells.y1 * place_.cellHeight, place_.height);
    const int width = x1 - x0, height = y1 - y0;
    if (width <= 0 || height <= 0) return;
    out->append("\x1b[");
    // Cursor positions count from 1, cells from 0.
    AppendNumber(out, place_.y + cells.y0 + 1);
    out->push_back(';');
    AppendNumber(out, place_.x + cells.x0 + 1);
    out->append("H\x1bP0;1;0q\"1;1;");
    AppendNumber(out, width);
    out->push_back(';');
    AppendNumber(out, height);
    const uint8_t* picture = shown_.data();
    if (defineRegisters) {
        std::array<bool, 256> used{};
        if (shared_) {
            // Later pictures will rely on these definitions, so all are sent, not just those this
            // rectangle uses.
            used.fill(true);
        } else {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) used[picture[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]] = true;
        }
        for (int r = 0; r < registers_.count(); ++r)
            if (used[static_cast<size_t>(r)]) registers_.AppendDefinition(r, out);
    }
    bits_.assign(static_cast<size_t>(256) * static_cast<size_t>(width), 0);
    std::array<int, 256> first{}, last{};
    std::array<bool, 256> inBand{};
    std::vector<uint8_t> present;
    for (int band = y0; band < y1; band += 6) {
        present.clear();
        // The last band may have fewer than six rows; its missing bits stay zero.
        const int rows = std::min(6, y1 - band);
        for (int k = 0; k < rows; ++k) {
            const uint8_t* line = picture + static_cast<size_t>(band + k) * static_cast<size_t>(w) + static_cast<size_t>(x0);
            for (int x = 0; x < width; ++x) {
                const uint8_t r = line[x];
                if (!inBand[r]) {
                    inBand[r] = true;
                    present.push_back(r);
                    first[r] = x;
                    last[r] = x;
                }
                first[r] = std::min(first[r], x);
                last[r] = std::max(last[r], x);
                // Bit k is the band's row k, the top row lowest.
                bits_[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(x)] |= static_cast<uint8_t>(1 << k);
            }
        }
        for (size_t i = 0; i < present.size(); ++i) {
            const uint8_t r = present[i];
            // Returns to the band's left edge, so the next register is laid over the same six
            // rows.
            if (i > 0) out->push_back('$');
            out->push_back('#');
            AppendNumber(out, r);
            AppendRun(out, '?', first[r]);
            uint8_t* bits = &bits_[static_cast<size_t>(r) * static_cast<size_t>(width)];
            int run = 0;
            char sixel = 0;
            for (int x = first[r]; x <= last[r]; ++x) {
                // Rows 0 and 2 set give bits 5, sent as 63 + 5 = 68, 'D'; no rows give '?'.
                const char c = static_cast<char>(63 + bits[x]);
                // Cleared as it is read, leaving the buffer zero for the next band.
                bits[x] = 0;
                if (c == sixel) {
                    ++run;
                    continue;
                }
                AppendRun(out, sixel, run);
                sixel = c;
                run = 1;
            }
            AppendRun(out, sixel, run);
            inBand[r] = false;
        }
        // Moves down to the next band, so none follows the last.
        if (band + 6 < y1) out->push_back('-');
    }
    out->append("\x1b\\");
}

} // namespace pc
