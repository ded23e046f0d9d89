// What the terminal display writes, as tmux shows it (a 160x50 window of the
// test's own, the platform's probe on it): the colours COLORTERM asks for
// (24-bit for truecolor and 24bit, the 256-colour palette otherwise), a
// change of the palette alone (a fade) drawn in its new colours, and
// standard error sent to a file left there, not held for the terminal.
// Each waits for what it looks for, with a timeout that only a hung run
// reaches.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/display/terminal/terminal_cells.h"
#include "tests/terminal_tmux.h"

namespace {

using namespace tmux_run;

const std::string kProbe = Quote(PLATFORM_PROBE);

// The probe's last steps: past its last boundary (after which no key typed
// is the display's) it drops the terminal's late replies, says so by a
// file, then waits for one key typed before it ends.
const std::string kThenAKey = " drop touch:waiting pending:1";

class ProbeInTmux : public MazewalkInTmux {
protected:
    // Types the key the probe waits for, once it waits.
    void TypeTheKeyAwaited() {
        const std::string sign = dir.File("waiting");
        for (int i = 0; i < 3000 && !FileExists(sign); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(FileExists(sign)) << "the probe did not reach its wait";
        Keys("x");
        std::filesystem::remove(sign);
    }
};

// The probe's screen as the terminal shows it: every cell of the picture
// what the screenshot `png` turned into cells gives.
bool ShowsPicture(const capture::Screen& s, const std::string& png, bool trueColour) {
    IndexedPng shot;
    if (!ReadIndexedPng(png, &shot)) return false;
    uint8_t palette[256][3] = {};
    for (size_t i = 0; i < shot.palette.size() && i < 256; ++i) {
        palette[i][0] = shot.palette[i].red;
        palette[i][1] = shot.palette[i].green;
        palette[i][2] = shot.palette[i].blue;
    }
    const pc::CellPlace place = pc::PlaceInCells(kCols, kRows, 0, 0);
    pc::CellCanvas canvas;
    canvas.Configure(place.cols, place.rows,
                     trueColour ? pc::CellColours::kTrueColour : pc::CellColours::kIndexed240);
    canvas.Draw({0x13, shot.width, shot.height, shot.pixels.data(), palette, 256});
    for (int y = 0; y < place.rows; ++y)
        for (int x = 0; x < place.cols; ++x) {
            const capture::Cell& got = s.At(place.x + x, place.y + y);
            const pc::TerminalCell& want = canvas.cells()[static_cast<size_t>(y) * place.cols + x];
            // As it looks, in whichever of its forms it was written.
            const auto kind = trueColour ? capture::Colour::kRgb : capture::Colour::kIndex;
            if (got.ch != ' ' && got.fg.kind != kind) return false;
            if (got.ch != 0x2588 && got.bg.kind != kind) return false;
            if (pc::Canonical({got.ch, static_cast<int32_t>(got.fg.value), static_cast<int32_t>(got.bg.value)}) !=
                pc::Canonical(want))
                return false;
        }
    return true;
}

TEST_F(ProbeInTmux, TheColoursAreThoseColortermAsksFor) {
    struct Case {
        const char* colorterm;
        capture::Colour::Kind kind;
    };
    const Case cases[] = {
        {"truecolor", capture::Colour::kRgb},
        {"24bit", capture::Colour::kRgb},
        {"", capture::Colour::kIndex},
        {"256", capture::Colour::kIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("COLORTERM=") + c.colorterm);
        Start(std::string("COLORTERM=") + c.colorterm + " MAZEWALK_VIDEO=terminal MAZEWALK_TERMINAL=symbols",
              kProbe + " mode13 dac pattern frames:5" + kThenAKey);
        ASSERT_TRUE(WaitForPicture(20)) << Capture(false);
        const capture::Screen s = capture::Parse(Capture(true), kCols, kRows);
        const pc::CellPlace place = PictureBounds(s);
        ASSERT_GT(place.cols, 0);
        // Cells the frame has not reached yet (tmux may be shown one half
        // drawn) keep the default colours; none is in the other kind's.
        const auto otherKind = c.kind == capture::Colour::kRgb ? capture::Colour::kIndex : capture::Colour::kRgb;
        int asked = 0, other = 0;
        for (int y = 0; y < place.rows; ++y)
            for (int x = 0; x < place.cols; ++x) {
                const capture::Cell& cell = s.At(place.x + x, place.y + y);
                // A space shows its background alone, a full block its
                // foreground alone.
                if (cell.ch != ' ') {
                    asked += cell.fg.kind == c.kind;
                    other += cell.fg.kind == otherKind;
                }
                if (cell.ch != 0x2588) {
                    asked += cell.bg.kind == c.kind;
                    other += cell.bg.kind == otherKind;
                }
            }
        EXPECT_GT(asked, 0) << "no cell in the colours asked for";
        EXPECT_EQ(other, 0) << "cells in colours of another kind";
        TypeTheKeyAwaited();
        ASSERT_TRUE(WaitForExit(20)) << Capture(false);
        EXPECT_NE(Capture(false).find("EXIT=0"), std::string::npos) << Capture(false);
        Tmux("kill-session -t walk");
    }
}

// A fade: the palette changed, no pixel.  The terminal's picture takes the
// new colours: in time it is cell for cell the final screen of the same
// steps run headless.
TEST_F(ProbeInTmux, AChangeOfThePaletteAloneIsDrawn) {
    const std::string steps = " mode13 pattern frames:3 dac frames:10";
    const ProcessResult headless = Shell("exec env MAZEWALK_VIDEO=headless MAZEWALK_SCREENSHOT=" +
                                         Quote(dir.File("faded.png")) + " " + kProbe + steps);
    ASSERT_EQ(headless.status, 0) << headless.err;
    Start("COLORTERM=truecolor MAZEWALK_VIDEO=terminal MAZEWALK_TERMINAL=symbols", kProbe + steps + kThenAKey);
    ASSERT_TRUE(WaitForPicture(20)) << Capture(false);
    bool faded = false;
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (!faded && Clock::now() < until) {
        faded = ShowsPicture(capture::Parse(Capture(true), kCols, kRows), dir.File("faded.png"), true);
        if (!faded) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(faded) << "the terminal kept the colours from before the change";
    TypeTheKeyAwaited();
    ASSERT_TRUE(WaitForExit(20)) << Capture(false);
}

// Standard error sent to a file while the terminal is taken: the line is in
// the file, and nothing of it on the terminal; standard output is held and
// shown once the terminal is given back.
TEST_F(ProbeInTmux, StandardErrorSentToAFileStaysThere) {
    Start("COLORTERM=truecolor MAZEWALK_VIDEO=terminal MAZEWALK_TERMINAL=symbols",
          kProbe + " mode13 pattern frames:3 warn:to-the-file frames:3 say:to-the-screen 2>err.txt");
    ASSERT_TRUE(WaitForExit(20)) << Capture(false);
    const std::string text = Capture(false);
    EXPECT_NE(text.find("EXIT=0"), std::string::npos) << text;
    EXPECT_NE(text.find("to-the-screen"), std::string::npos) << text;
    EXPECT_EQ(text.find("to-the-file"), std::string::npos) << text;
    EXPECT_EQ(ReadFile(dir.File("err.txt")), "to-the-file\n");
}

} // namespace
