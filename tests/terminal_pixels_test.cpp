// The terminal's pictures of pixels, in-process, read back by decoders of
// the test's own: a sixel picture's pixels are the screen's indices (its
// nearest pixel under each of the terminal's) and its registers the
// palette's colours at the nearest percentage; a later frame sends only
// the rectangles of changed cells, and nothing for a screen unchanged; the
// registers are defined once while the terminal keeps them, else in every
// picture that uses them, and again when the palette changes; with fewer
// registers than colours, the dither comes nearer the colours than the
// nearest register alone.  Where the picture goes (4:3, within the cells
// and the terminal's largest picture, centred).  A kitty picture is the
// screen at its own size over the cells, one id, chunks within the
// protocol's bound.  And where a frame the terminal did not take in full
// is cut.

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/display/terminal/terminal_kitty.h"
#include "platform/display/terminal/terminal_sequences.h"
#include "platform/display/terminal/terminal_sixel.h"

namespace {

// A screen of mode 13h and its palette.
struct Screen {
    // One palette index a pixel, row after row, 320 to a row, so pixel (x, y) is at y * 320 + x.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 200);
    uint8_t palette[256][3] = {};
    // The view points into this object, so it is good only while the Screen lives and its pixels
    // are not resized. Changing a pixel or a colour changes what an earlier view shows.
    pc::ScreenView View() { return {0x13, 320, 200, pixels.data(), palette, 256}; }
};

// Red alone gives each index a colour of its own, so a wrong register cannot pass for the right
// one. A row holds 107 neighbouring indices and each row starts 5 further on, so all 256 are on
// the screen, which the register counts below depend on.
Screen Patterned() {
    Screen s;
    for (int i = 0; i < 256; ++i) {
        s.palette[i][0] = static_cast<uint8_t>(i);
        s.palette[i][1] = static_cast<uint8_t>((i * 7) & 0xFF);
        s.palette[i][2] = static_cast<uint8_t>(255 - i);
    }
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) s.pixels[static_cast<size_t>(y) * 320 + x] = static_cast<uint8_t>((x / 3 + y * 5) & 0xFF);
    return s;
}

// A terminal's pixels as sixel pictures paint them: each pixel the
// register it was drawn in (-1 never drawn); the registers as defined.
struct SixelTerminal {
    int cellWidth, cellHeight, width, height;
    // When set, Picture forgets the registers at its start, so a picture that leans on an earlier
    // one's definitions ends in an error.
    bool privateRegisters = false;      // each picture's registers its own
    std::vector<int> pixels;
    std::map<int, std::array<int, 3>> registers;   // percentages
    int pictures = 0, definitions = 0;
    std::string error;

    SixelTerminal(int cols, int rows, int cw, int ch)
        : cellWidth(cw), cellHeight(ch), width(cols * cw), height(rows * ch),
          pixels(static_cast<size_t>(cols * cw) * static_cast<size_t>(rows * ch), -1) {}

    // Reads decimal digits from *at and leaves *at on the first byte that is not one. With no
    // digit there it gives 0 and does not move, so callers step over separators themselves.
    static int Number(const std::string& s, size_t* at) {
        int v = 0;
        while (*at < s.size() && s[*at] >= '0' && s[*at] <= '9') v = v * 10 + (s[(*at)++] - '0');
        return v;
    }

    // Follows the cursor through the H sequences, paints each sixel picture from the cursor's
    // cell, and skips other bytes without moving the cursor. The cursor starts at the top left in
    // each call, while pixels and registers stay from call to call, so frames fed in turn build up
    // as on a real terminal.
    void Feed(const std::string& s) {
        int row = 0, col = 0;
        for (size_t at = 0; at < s.size();) {
            if (s.compare(at, 2, "\x1b[") == 0) {
                at += 2;
                const int r = Number(s, &at);
                ++at;
                const int c = Number(s, &at);
                // The sequence counts cells from 1 and the decoder from 0: "3;4H" gives row 2,
                // column 3, which at 6x13 pixels a cell is pixel (18, 26).
                if (at < s.size() && s[at] == 'H') row = r - 1, col = c - 1;
                while (at < s.size() && !(s[at] >= 0x40 && s[at] <= 0x7E)) ++at;
                ++at;
            } else if (s.compare(at, 2, "\x1bP") == 0) {
                const size_t end = s.find("\x1b\\", at);
                if (end == std::string::npos) {
                    error = "a sixel picture without its end";
                    return;
                }
                // The q ends the picture's parameters; what lies between it and the terminator is
                // the sixel data.
                const size_t q = s.find('q', at);
                Picture(s.substr(q + 1, end - q - 1), col * cellWidth, row * cellHeight);
                at = end + 2;
            } else {
                ++at;
            }
        }
    }

    // Paints one picture with its top left at terminal pixel (x0, y0). Here x is the column within
    // the current band and y the band's top row, a band being six pixels high.
    void Picture(const std::string& p, int x0, int y0) {
        ++pictures;
        if (privateRegisters) registers.clear();
        int x = 0, y = 0, colour = 0;
        for (size_t at = 0; at < p.size();) {
            const char c = p[at];
            if (c == '"') {
                ++at;
                // The four raster numbers are read and dropped: what counts as the picture's size
                // is what its data really paints.
                for (int k = 0; k < 4; ++k) {
                    Number(p, &at);
                    if (at < p.size() && p[at] == ';') ++at;
                }
            } else if (c == '#') {
                ++at;
                // A number alone selects a register; one followed by ";2;r;g;b" defines it too.
                // "#5;2;100;0;50" sets register 5 to those percentages and leaves it selected for
                // the sixels that follow.
                colour = Number(p, &at);
                if (at < p.size() && p[at] == ';') {
                    ++at;
                    Number(p, &at);   // 2: RGB
                    std::array<int, 3> rgb{};
                    for (int& v : rgb) {
                        ++at;
                        v = Number(p, &at);
                    }
                    registers[colour] = rgb;
                    ++definitions;
                } else if (registers.count(colour) == 0) {
                    error = "register " + std::to_string(colour) + " used before it was defined";
                }
            } else if (c == '$') {
                // Back to the left edge of the same band, so that another colour can be laid over
                // the same six rows.
                x = 0, ++at;
            } else if (c == '-') {
                x = 0, y += 6, ++at;
            } else if (c == '!' || (c >= '?' && c <= '~')) {
                int n = 1;
                if (c == '!') {
                    ++at;
                    n = Number(p, &at);
                }
                // A sixel character less '?' is six bits, the lowest being the top row. "!8~"
                // gives n = 8 and bits = 63, a solid block 8 wide and 6 high; '?' gives 0, which
                // moves x on and paints nothing.
                const int bits = p[at] - '?';
                ++at;
                for (int i = 0; i < n; ++i, ++x)
                    for (int k = 0; k < 6; ++k)
                        if ((bits >> k & 1) != 0) Paint(x0 + x, y0 + y + k, colour);
            } else {
                ++at;
            }
        }
    }

    // A pixel off the terminal is recorded as an error and not written, which also keeps the index
    // within the vector. A later colour replaces an earlier one at the same place.
    void Paint(int x, int y, int colour) {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            error = "a pixel outside the terminal";
            return;
        }
        pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = colour;
    }
    int At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// The screen's index under the picture's pixel (x, y).
int IndexUnder(const Screen& s, const pc::PixelPlace& p, int x, int y) {
    // Takes the screen pixel under the centre of the picture's pixel, in whole numbers. In a
    // picture 502 wide, x = 2 gives 5 * 320 / 1004 = 1, and the last, x = 501, gives 319, so the
    // result stays on the screen.
    const int sx = (2 * x + 1) * 320 / (2 * p.width), sy = (2 * y + 1) * 200 / (2 * p.height);
    return s.pixels[static_cast<size_t>(sy) * 320 + static_cast<size_t>(sx)];
}

// Every pixel of the picture, compared: the count that differ.
int Differing(const SixelTerminal& t, const Screen& s, const pc::PixelPlace& p) {
    // Register numbers are compared with palette indices directly, which holds when there is a
    // register for each of the 256 colours. A pixel never painted is -1 and so counts as
    // different.
    int wrong = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (t.At(p.x * p.cellWidth + x, p.y * p.cellHeight + y) != IndexUnder(s, p, x, y)) ++wrong;
    return wrong;
}

// The terminal is 600x377 pixels. The largest 4:3 picture in it is 502x377, which leaves columns
// free at both sides for the check that nothing is painted there.
constexpr int kCols = 100, kRows = 29, kCellWidth = 6, kCellHeight = 13;

TEST(Sixel, ThePixelsAreTheScreensIndicesAndTheRegistersItsColours) {
    Screen s = Patterned();
    const pc::PixelPlace place = pc::PlacePixels(kCols, kRows, kCellWidth, kCellHeight, 1000, 1000);
    pc::SixelPicture sixel;
    sixel.Configure(place, 256, true);
    std::string out;
    sixel.Draw(s.View(), &out);
    SixelTerminal t(kCols, kRows, kCellWidth, kCellHeight);
    t.Feed(out);
    EXPECT_EQ(t.error, "");
    EXPECT_EQ(Differing(t, s, place), 0);
    // Nothing beside the picture.
    int outside = 0;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            const bool in = x >= place.x * kCellWidth && x < place.x * kCellWidth + place.width &&
                            y >= place.y * kCellHeight && y < place.y * kCellHeight + place.height;
            if (!in && t.At(x, y) != -1) ++outside;
        }
    EXPECT_EQ(outside, 0);
    ASSERT_EQ(t.registers.size(), 256u);
    EXPECT_EQ(t.definitions, 256) << "each register defined once";
    // Both sides are scaled by 100 * 255 to stay in whole numbers. One percent is then 255, and
    // the nearest is at most half of that away. For 200, 78 percent is off by 110 and passes; 79
    // is off by 145 and fails.
    for (const auto& [n, rgb] : t.registers)
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(std::abs(rgb[static_cast<size_t>(k)] * 255 - s.palette[n][k] * 100), 255 / 2 + 1)
                << "register " << n << " is not the nearest percentage";
}

TEST(Sixel, OnlyTheCellsThatChangedAreSentAgainAndTheRegistersOnceAPalette) {
    for (const bool shared : {true, false}) {
        Screen s = Patterned();
        const pc::PixelPlace place = pc::PlacePixels(kCols, kRows, kCellWidth, kCellHeight, 1000, 1000);
        pc::SixelPicture sixel;
        sixel.Configure(place, 256, shared);
        SixelTerminal t(kCols, kRows, kCellWidth, kCellHeight);
        // The model must treat registers as the picture was told the terminal does, or the
        // definitions it leaves out would show up as errors.
        t.privateRegisters = !shared;
        std::string first;
        sixel.Draw(s.View(), &first);
        t.Feed(first);
        // Two areas change, as the view and the face do.
        for (int y = 40; y < 160; ++y)
            for (int x = 20; x < 260; ++x) s.pixels[static_cast<size_t>(y) * 320 + x] ^= 0x55;
        for (int y = 133; y < 178; ++y)
            for (int x = 266; x < 316; ++x) s.pixels[static_cast<size_t>(y) * 320 + x] = 7;
        std::string second;
        sixel.Draw(s.View(), &second);
        t.definitions = 0;
        t.Feed(second);
        EXPECT_EQ(t.error, "") << (shared ? "shared" : "private");
        // The model still holds the first frame, so this finds changed pixels that were not sent
        // as well as wrong ones that were.
        EXPECT_EQ(Differing(t, s, place), 0);
        // The two areas are 28800 + 2250 of 64000 screen pixels, just under half, so a frame of
        // changed cells stays well below three quarters of the whole.
        EXPECT_LT(second.size(), first.size() * 3 / 4);
        // Nothing sent beyond the changed areas' cells (and a cell's gap
        // between them bridged).
        SixelTerminal alone(kCols, kRows, kCellWidth, kCellHeight);
        // A terminal with nothing painted yet shows by its pixels other than -1 just what the
        // second frame sent. It is given the registers because that frame may use them without
        // defining them.
        alone.registers = t.registers;
        alone.Feed(second);
        auto inArea = [&](int x, int y, int sx0, int sy0, int sx1, int sy1) {
            // A changed pixel brings its whole cell, which can reach 12 pixels further in height
            // (13 less 1). Across, 5 for the cell and 6 for a bridged gap make 11. Two cell
            // widths, 12, cover both.
            const int margin = 2 * kCellWidth;
            return x >= sx0 * place.width / 320 - margin && x < sx1 * place.width / 320 + margin &&
                   y >= sy0 * place.height / 200 - margin && y < sy1 * place.height / 200 + margin;
        };
        int beyond = 0;
        for (int y = 0; y < place.height; ++y)
            for (int x = 0; x < place.width; ++x)
                if (alone.At(place.x * kCellWidth + x, place.y * kCellHeight + y) != -1 &&
                    !inArea(x, y, 20, 40, 260, 160) && !inArea(x, y, 266, 133, 316, 178))
                    ++beyond;
        EXPECT_EQ(beyond, 0) << "pixels sent that did not change";
        if (shared) {
            EXPECT_EQ(t.definitions, 0) << "registers sent again with the palette unchanged";
        } else {
            EXPECT_GT(t.definitions, 0);
        }
        std::string third;
        sixel.Draw(s.View(), &third);
        EXPECT_EQ(third, "") << "an unchanged screen was sent";
        // A new palette: its registers, and every pixel again.
        s.palette[7][0] = 200;
        std::string fourth;
        sixel.Draw(s.View(), &fourth);
        t.definitions = 0;
        t.Feed(fourth);
        // 200 of 255 is 78.4 percent, so 78. The second area was filled with index 7, so this
        // register is in use on the screen and is defined even where only the used ones are.
        EXPECT_EQ(t.registers[7][0], 78);
        EXPECT_GE(t.definitions, shared ? 256 : 1);
        EXPECT_EQ(Differing(t, s, place), 0);
    }
}

TEST(Sixel, FewerRegistersThanColoursAreMixedNearerThanTheNearestAlone) {
    // Bands of 64 colours across the screen, a ramp of browns and blues.
    Screen s;
    // Each colour is a step of (+2, +1, -3) from the one before, so all 64 lie on a straight line.
    // A mix of two registers near that line can then come close to the colours between them, which
    // one register cannot.
    for (int i = 0; i < 64; ++i) {
        s.palette[i][0] = static_cast<uint8_t>(60 + i * 2);
        s.palette[i][1] = static_cast<uint8_t>(40 + i);
        s.palette[i][2] = static_cast<uint8_t>(200 - i * 3);
    }
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) s.pixels[static_cast<size_t>(y) * 320 + x] = static_cast<uint8_t>(x / 5);
    // Built by hand because View() states 256 colours, while just the first 64 are set here.
    pc::ScreenView view{0x13, 320, 200, s.pixels.data(), s.palette, 64};
    const pc::PixelPlace place = pc::PlacePixels(kCols, kRows, kCellWidth, kCellHeight, 1000, 1000);
    pc::SixelPicture sixel;
    sixel.Configure(place, 16, true);
    std::string out;
    sixel.Draw(view, &out);
    SixelTerminal t(kCols, kRows, kCellWidth, kCellHeight);
    t.Feed(out);
    ASSERT_EQ(t.error, "");
    ASSERT_LE(t.registers.size(), 16u);
    // Turns a register's percentage back to the palette's scale of 0 to 255.
    auto rgbOf = [&](int reg, int k) { return t.registers[reg][static_cast<size_t>(k)] * 255.0 / 100; };
    double dithered = 0, nearest = 0;
    for (int band = 0; band < 64; ++band) {
        // The band's pixels away from its edges, and their mean colour.
        const int x0 = (band * 5 + 1) * place.width / 320, x1 = (band * 5 + 4) * place.width / 320;
        double mean[3] = {};
        int n = 0;
        for (int y = 8; y < place.height - 8; ++y)
            for (int x = x0; x < x1; ++x, ++n)
                for (int k = 0; k < 3; ++k) mean[k] += rgbOf(t.At(place.x * kCellWidth + x, place.y * kCellHeight + y), k);
        // Squared distances from the band's true colour: error for the mean of the mixed pixels,
        // best for the closest single register. A band drawn in its nearest register throughout
        // would make the two equal, and so fail the bound of 0.6 if all were drawn so.
        double error = 0, best = 1e9;
        for (int k = 0; k < 3; ++k) error += std::pow(mean[k] / n - s.palette[band][k], 2);
        for (const auto& [reg, rgb] : t.registers) {
            double d = 0;
            for (int k = 0; k < 3; ++k) d += std::pow(rgbOf(reg, k) - s.palette[band][k], 2);
            best = std::min(best, d);
        }
        dithered += std::sqrt(error);
        nearest += std::sqrt(best);
    }
    EXPECT_LT(dithered, nearest * 0.6) << "the mix is no nearer than the nearest register";
}

TEST(Sixel, ThePictureIsTheLargest4To3WithinTheCellsAndTheTerminalsLimit) {
    struct Case {
        const char* name;
        int cols, rows, cw, ch, maxW, maxH;
        int width, height;
    };
    // In the first case 377 rows of pixels allow 377 * 4 / 3 = 502 across; in the third the height
    // of 600 allows 800. With no cell size given, 618x464 is what 29 rows of 16 pixels allow.
    const Case cases[] = {
        {"the cells limit it", 100, 29, 6, 13, 1000, 1000, 502, 377},
        {"the terminal's limit", 200, 63, 6, 13, 1000, 1000, 1000, 750},
        {"a limit of its height", 200, 63, 6, 13, 2000, 600, 800, 600},
        {"no limit said: the safe size", 300, 100, 10, 20, 0, 0, 1000, 750},
        {"no cell size said", 100, 29, 0, 0, 4000, 4000, 618, 464},
    };
    for (const Case& c : cases) {
        const pc::PixelPlace p = pc::PlacePixels(c.cols, c.rows, c.cw, c.ch, c.maxW, c.maxH);
        EXPECT_EQ(p.width, c.width) << c.name;
        EXPECT_EQ(p.height, c.height) << c.name;
        // No spare column of cells: 502 pixels in cells of 6 take 84 columns, 2 pixels over. The
        // place's own cell size is used because the case's may be 0.
        EXPECT_LE(p.cols * p.cellWidth - p.width, p.cellWidth - 1) << c.name;
        EXPECT_LE(p.x + p.cols, c.cols) << c.name;
        EXPECT_LE(p.y + p.rows, c.rows) << c.name;
        // The left margin less the right one, in cells. An odd number of free cells cannot be
        // split evenly, so a difference of one is allowed.
        EXPECT_LE(std::abs(2 * p.x + p.cols - c.cols), 1) << c.name << ": not centred";
        EXPECT_LE(std::abs(2 * p.y + p.rows - c.rows), 1) << c.name << ": not centred";
    }
}

// ---- kitty ---------------------------------------------------------------------

std::vector<uint8_t> FromBase64(const std::string& text) {
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+' ? 62 : c == '/' ? 63 : -1;
        // Skips the '=' padding and anything else outside the alphabet.
        if (v < 0) continue;
        acc = acc << 6 | static_cast<uint32_t>(v);
        bits += 6;
        // A byte is taken as soon as eight bits are held. "CC==" brings 12 bits: one byte, 8,
        // comes out and the four left over are dropped. Older bits shifted off the top of acc have
        // already been used.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits & 0xFF));
        }
    }
    return out;
}

TEST(Kitty, TheScreenAtItsOwnSizeOverTheCellsUnderOneId) {
    Screen s = Patterned();
    pc::KittyPicture kitty;
    kitty.Configure({10, 2, 80, 25});
    // The second round runs after one pixel has changed, and expects the whole picture again, at
    // the same place and under the same id.
    for (int frame = 0; frame < 2; ++frame) {
        std::string out;
        kitty.Draw(s.View(), &out);
        ASSERT_EQ(out.compare(0, 7, "\x1b[3;11H"), 0) << "not placed at its top left cell";
        std::string keys, data;
        int chunks = 0;
        for (size_t at = 0; (at = out.find("\x1b_G", at)) != std::string::npos;) {
            const size_t semi = out.find(';', at), end = out.find("\x1b\\", at);
            ASSERT_LT(semi, end);
            // The first chunk's keys describe the picture, so they alone are kept for the checks;
            // 3 steps over the escape, '_' and 'G'.
            if (chunks++ == 0) keys = out.substr(at + 3, semi - at - 3);
            EXPECT_LE(end - semi - 1, 4096u) << "a chunk beyond the protocol's bound";
            // The pieces are joined before decoding, since the base64 text and the compressed data
            // run on from chunk to chunk.
            data += out.substr(semi + 1, end - semi - 1);
            at = end;
        }
        // Commas are put around both the list and the key, so that "r=25" cannot be found inside a
        // longer value such as "r=255".
        for (const char* key : {"a=T", "f=24", "o=z", "s=320", "v=200", "c=80", "r=25", "q=2", "C=1"})
            EXPECT_NE(("," + keys + ",").find(std::string(",") + key + ","), std::string::npos) << key;
        EXPECT_NE(keys.find("i=" + std::to_string(pc::KittyPicture::kPictureId)), std::string::npos);
        const std::vector<uint8_t> packed = FromBase64(data);
        std::vector<uint8_t> rgb(320 * 200 * 3);
        // On entry the room in the buffer, afterwards the bytes unpacked. Too much data makes
        // uncompress fail; too little is caught by the size check.
        uLongf size = static_cast<uLongf>(rgb.size());
        ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
        ASSERT_EQ(size, rgb.size());
        int wrong = 0;
        for (size_t i = 0; i < 320 * 200; ++i)
            for (int k = 0; k < 3; ++k) wrong += rgb[i * 3 + static_cast<size_t>(k)] != s.palette[s.pixels[i]][k];
        EXPECT_EQ(wrong, 0);
        std::string again;
        kitty.Draw(s.View(), &again);
        EXPECT_EQ(again, "") << "an unchanged screen was sent";
        // Flipping the lowest bit gives a neighbouring index, whose colour differs in Patterned's
        // palette, so the next round has a real change to send.
        s.pixels[1000] ^= 1;
    }
    const std::string gone = pc::KittyPicture::Delete();
    EXPECT_NE(gone.find("a=d,d=I,i=" + std::to_string(pc::KittyPicture::kPictureId)), std::string::npos);
}

// Where a frame is cut: the bytes that end it at a sequence boundary.
TEST(FrameCut, EachSequenceCutInTheMiddleIsEndedAndNothingElse) {
    // sent is how many bytes of frame the terminal took, and end what must follow them to leave it
    // between sequences, with no picture or synchronized update open.
    struct Case {
        const char* name;
        std::string frame;
        size_t sent;
        std::string end;
    };
    const std::string sixel = "\x1b[3;4H\x1bP0;1;0q\"1;1;8;6#1!8~\x1b\\";
    // m=1 promises another chunk and m=0 is the last. A cut before the last chunk therefore needs
    // an empty m=0 chunk as well as the terminator, while one inside the last needs the terminator
    // alone.
    const std::string kitty = "\x1b_Ga=T,f=24,i=7,m=1;AAAA\x1b\\\x1b_Gm=1;BBBB\x1b\\\x1b_Gm=0;CC==\x1b\\";
    // The update opened by 2026h must be closed by 2026l even when the cut falls in a sequence
    // between them. At 20 bytes the colour sequence is finished first, then the update is closed.
    const std::string sync = "\x1b[?2026h\x1b[1;1H\x1b[38;2;1;2;3mA\x1b[?2026l";
    const Case cases[] = {
        {"between sequences", "\x1b[1;1HAB\x1b[2;1HC", 8, ""},
        {"whole", "\x1b[1;1HAB", 8, ""},
        {"in a control sequence", "\x1b[38;2;91;112;7mX", 9, ";112;7m"},
        {"after a lone escape", "\x1b[1;1H", 1, "[1;1H"},
        {"in a UTF-8 character", "\xe2\x96\x80\xe2\x96\x84", 4, "\x96\x84"},
        {"in a sixel picture", sixel, 20, "\x1b\\"},
        {"on the escape of a terminator", sixel, sixel.size() - 1, "\\"},
        {"after a sixel picture", sixel, sixel.size(), ""},
        {"in a kitty picture's first chunk", kitty, 22, "\x1b\\\x1b_Gm=0;\x1b\\"},
        {"in the keys of a later chunk", kitty, 30, "\x1b\\\x1b_Gm=0;\x1b\\"},
        {"between a kitty picture's chunks", kitty, kitty.find("\x1b_Gm=1"), "\x1b_Gm=0;\x1b\\"},
        {"in its last chunk", kitty, kitty.size() - 4, "\x1b\\"},
        {"after a kitty picture", kitty, kitty.size(), ""},
        {"in a synchronized update", sync, 20, ";1;2;3m\x1b[?2026l"},
        {"as a synchronized update ends", sync, sync.size() - 3, "26l"},
    };
    // Control sequences and characters are completed with their own remaining bytes, but a
    // picture's remaining data is left out: the sixel cut at 20 gets just its terminator.
    for (const Case& c : cases) EXPECT_EQ(pc::EndOfCutFrame(c.frame, c.sent), c.end) << c.name;
}

} // namespace
