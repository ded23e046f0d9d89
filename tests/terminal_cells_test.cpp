// The terminal's cells in process: each block element's shape fitted back
// to itself, a cell nearly one colour as a space; a canvas drawn frame by
// frame (only what changed made again, fits met before taken from the
// memo) giving the cells of each screen drawn whole by a fresh one; the
// escapes for the changes bringing a terminal (decoded here) to the cells,
// colours written only where they change; the picture's place, bounded
// however large the terminal; and 256 colours dithered nearer a colour the
// palette lacks than its nearest.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/terminal/terminal_cells.h"
#include "tools/terminal_capture.h"

namespace {

using pc::CellCanvas;
using pc::CellColours;
using pc::TerminalCell;

// A palette of colours far apart, 0..255.
struct Palette {
    uint8_t rgb[256][3];
    Palette() {
        for (int i = 0; i < 256; ++i) {
            rgb[i][0] = static_cast<uint8_t>(i * 37);
            rgb[i][1] = static_cast<uint8_t>(i * 91);
            rgb[i][2] = static_cast<uint8_t>(i * 53);
        }
    }
};

// Every block element the cells use, shades and the full block aside.
std::vector<uint32_t> Symbols() {
    std::vector<uint32_t> out;
    for (uint32_t ch = 0x2580; ch <= 0x259F; ++ch)
        if (ch != 0x2588 && pc::SymbolMask(ch) != 0) out.push_back(ch);
    return out;
}

TEST(CellFit, EachShapeInTwoColoursIsItsSymbolInThoseColours) {
    const Palette p;
    pc::CellPalette palette;
    palette.Set(p.rgb, 256);
    const std::vector<uint32_t> symbols = Symbols();
    ASSERT_EQ(symbols.size(), 28u);   // 19 shapes, 9 of them with their inverse too
    for (uint32_t ch : symbols) {
        for (const auto& [fg, bg] : {std::pair<uint8_t, uint8_t>{3, 200}, {200, 3}}) {
            uint8_t samples[pc::kCellSamples];
            const uint64_t mask = pc::SymbolMask(ch);
            for (int i = 0; i < pc::kCellSamples; ++i) samples[i] = (mask >> i & 1) != 0 ? fg : bg;
            const pc::CellFit fit = pc::FitCell(samples, palette, true);
            EXPECT_EQ(pc::Canonical({fit.ch, fit.fg, fit.bg}), pc::Canonical({ch, fg, bg}))
                << std::hex << "U+" << ch << " drawn as U+" << fit.ch << std::dec << " " << int(fit.fg) << "/"
                << int(fit.bg);
        }
    }
}

TEST(CellFit, ACellNearlyOneColourIsASpaceInTheColourNearestItsSamples) {
    Palette p;
    p.rgb[10][0] = 100, p.rgb[10][1] = 100, p.rgb[10][2] = 100;
    p.rgb[11][0] = 103, p.rgb[11][1] = 101, p.rgb[11][2] = 100;   // barely different
    pc::CellPalette palette;
    palette.Set(p.rgb, 256);
    uint8_t samples[pc::kCellSamples];
    std::memset(samples, 10, sizeof samples);
    EXPECT_EQ(pc::FitCell(samples, palette, true).ch, uint32_t{' '});
    for (int i = 0; i < 32; ++i) samples[i] = 11;   // the upper half, a shade apart
    samples[40] = 11;
    const pc::CellFit near = pc::FitCell(samples, palette, true);
    EXPECT_EQ(near.ch, uint32_t{' '});
    EXPECT_EQ(near.bg, 11);   // 33 of the 64 samples
    // Outside UTF-8 a cell of two colours far apart is a space too, in
    // the colour of most of its samples.
    for (int i = 0; i < 40; ++i) samples[i] = 200;
    const pc::CellFit ascii = pc::FitCell(samples, palette, false);
    EXPECT_EQ(ascii.ch, uint32_t{' '});
    EXPECT_EQ(ascii.bg, 200);
}

// ---- a canvas drawn frame by frame ------------------------------------------------

struct Screen {
    int width = 320, height = 200, colours = 256;
    std::vector<uint8_t> pixels;
    Palette palette;
    pc::ScreenView View() const {
        return {static_cast<uint8_t>(width == 320 ? 0x13 : 0x12), width, height, pixels.data(), palette.rgb, colours};
    }
};

// A textured screen: bands of colours that shift with `phase`.
Screen Textured(int phase, int width = 320, int height = 200, int colours = 256) {
    Screen s;
    s.width = width, s.height = height, s.colours = colours;
    s.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(((x + phase) / 3 + (y / 5) * 7 + (x * y) % 5) % colours);
    return s;
}

std::vector<TerminalCell> Whole(const Screen& s, int cols, int rows, CellColours colours) {
    CellCanvas fresh;
    fresh.Configure(cols, rows, colours);
    fresh.Draw(s.View());
    return fresh.cells();
}

TEST(CellCanvas, DrawnFrameByFrameItGivesTheCellsOfEachScreenDrawnWhole) {
    struct Step {
        const char* what;
        void (*edit)(Screen*);
    };
    const Step steps[] = {
        {"the first screen", [](Screen*) {}},
        {"one pixel", [](Screen* s) { s->pixels[100 * 320 + 161] ^= 1; }},
        {"a pixel at a cell's edge", [](Screen* s) { s->pixels[199 * 320 + 319] = 77; }},
        {"a whole row", [](Screen* s) { std::memset(&s->pixels[57 * 320], 9, 320); }},
        {"a rectangle of one colour", [](Screen* s) {
             for (int y = 40; y < 160; ++y) std::memset(&s->pixels[static_cast<size_t>(y) * 320 + 20], 0, 240);
         }},
        {"the texture back (fits met before)", [](Screen* s) { *s = Textured(0); }},
        {"one colour of the palette", [](Screen* s) { s->palette.rgb[7][1] ^= 0x55; }},
        {"the screen moved", [](Screen* s) { *s = Textured(5); }},
        {"a 640x480 screen of 16 colours", [](Screen* s) { *s = Textured(2, 640, 480, 16); }},
        {"back to 320x200", [](Screen* s) { *s = Textured(9); }},
    };
    for (const CellColours colours : {CellColours::kTrueColour, CellColours::kIndexed240}) {
        for (const auto& [cols, rows] : {std::pair{133, 50}, std::pair{80, 30}, std::pair{267, 100}}) {
            CellCanvas canvas;
            canvas.Configure(cols, rows, colours);
            Screen s = Textured(0);
            for (const Step& step : steps) {
                step.edit(&s);
                canvas.Draw(s.View());
                EXPECT_EQ(canvas.cells(), Whole(s, cols, rows, colours))
                    << step.what << ", " << cols << "x" << rows
                    << (colours == CellColours::kTrueColour ? ", 24-bit" : ", 256 colours");
            }
        }
    }
}

TEST(CellCanvas, OnlyCellsWhoseSamplesWereNotMetBeforeAreFittedAgain) {
    CellCanvas canvas;
    canvas.Configure(133, 50, CellColours::kTrueColour);
    const Screen a = Textured(0), b = Textured(4);
    canvas.Draw(a.View());
    EXPECT_GT(canvas.converted(), 1000u);
    canvas.Draw(a.View());
    EXPECT_EQ(canvas.converted(), 0u) << "nothing changed";
    canvas.Draw(b.View());
    const size_t moved = canvas.converted();
    EXPECT_GT(moved, 0u);
    // The memo is a bounded cache, so a few fits of the first screen may
    // have made room for the second's.
    canvas.Draw(a.View());
    EXPECT_LT(canvas.converted(), moved / 10) << "the first screen's cells were met before";
    Screen c = a;
    c.palette.rgb[3][0] ^= 1;
    canvas.Draw(c.View());
    EXPECT_GT(canvas.converted(), 1000u) << "a new palette: fits of the old one no longer hold";
}

// ---- the escapes ------------------------------------------------------------------

// The picture's cells as the decoded terminal shows them.
std::vector<TerminalCell> Shown(const capture::Screen& s, const pc::CellPlace& place) {
    std::vector<TerminalCell> out;
    for (int y = 0; y < place.rows; ++y)
        for (int x = 0; x < place.cols; ++x) {
            const capture::Cell& c = s.At(place.x + x, place.y + y);
            out.push_back(pc::Canonical({c.ch, static_cast<int32_t>(c.fg.value), static_cast<int32_t>(c.bg.value)}));
        }
    return out;
}

TEST(CellChanges, TheEscapesBringTheTerminalToTheCellsFrameAfterFrame) {
    struct Mode {
        CellColours colours;
        pc::CellSymbols symbols;
        const char* name;
    };
    const Mode modes[] = {{CellColours::kTrueColour, pc::CellSymbols::kBlocks, "24-bit"},
                          {CellColours::kIndexed240, pc::CellSymbols::kBlocks, "256 colours"},
                          {CellColours::kTrueColour, pc::CellSymbols::kAscii, "ASCII"}};
    for (const Mode& mode : modes) {
        const pc::CellPlace place = pc::PlaceInCells(150, 45, 0, 0);
        CellCanvas canvas;
        canvas.Configure(place.cols, place.rows, mode.colours, mode.symbols);
        capture::Stream terminal(150, 45);
        std::vector<TerminalCell> shown;
        for (int frame = 0; frame < 8; ++frame) {
            Screen s = Textured(frame * 3);
            if (frame % 3 == 2)   // large areas of one colour, with holes
                for (size_t i = 0; i < s.pixels.size(); ++i)
                    if ((i / 320) % 17 != 0 && (i % 320) % 23 != 0) s.pixels[i] = 4;
            canvas.Draw(s.View());
            std::string bytes;
            pc::AppendCellChanges(&shown, canvas.cells(), place, mode.colours, mode.symbols, &bytes);
            terminal.Feed(bytes);
            EXPECT_EQ(Shown(terminal.screen(), place), canvas.cells()) << mode.name << ", frame " << frame;
            EXPECT_EQ(shown, canvas.cells());
            if (mode.symbols == pc::CellSymbols::kAscii) {
                for (char c : bytes) ASSERT_EQ(c & 0x80, 0) << mode.name << ": a byte beyond ASCII";
            }
        }
    }
}

std::string Rgb(int32_t c) {
    return "2;" + std::to_string(c >> 16 & 0xFF) + ";" + std::to_string(c >> 8 & 0xFF) + ";" + std::to_string(c & 0xFF);
}

TEST(CellChanges, ColoursAreWrittenOnlyWhereTheyChangeAndShortRunsAreWrittenAgain) {
    const int32_t a = 0x102030, b = 0x405060;
    const pc::CellPlace place{0, 0, 3, 1};
    auto changes = [&](std::vector<TerminalCell>* shown, std::vector<TerminalCell> next) {
        std::string out;
        pc::AppendCellChanges(shown, next, place, CellColours::kTrueColour, pc::CellSymbols::kBlocks, &out);
        return out;
    };
    std::vector<TerminalCell> shown;
    // Three spaces on one colour: the colour once.
    EXPECT_EQ(changes(&shown, {{' ', a, a}, {' ', a, a}, {' ', a, a}}), "\x1b[1;1H\x1b[48;" + Rgb(a) + "m   ");
    // The outer two changed: the middle one would need its colour again,
    // so the cursor moves over it.
    EXPECT_EQ(changes(&shown, {{' ', b, b}, {' ', a, a}, {' ', b, b}}),
              "\x1b[1;1H\x1b[48;" + Rgb(b) + "m \x1b[C ");
    // Back: the middle one, which the pen's colour draws again in one
    // byte, is written rather than moved over.
    EXPECT_EQ(changes(&shown, {{' ', a, a}, {' ', a, a}, {' ', a, a}}), "\x1b[1;1H\x1b[48;" + Rgb(a) + "m   ");
    // An upper half in a over b, then b over a: the second as a lower half
    // in the pen's colours, the third as the first.
    shown.clear();
    EXPECT_EQ(changes(&shown, {{0x2580, a, b}, {0x2580, b, a}, {0x2580, a, b}}),
              "\x1b[1;1H\x1b[38;" + Rgb(a) + ";48;" + Rgb(b) + "m\xe2\x96\x80\xe2\x96\x84\xe2\x96\x80");
}

} // namespace
