// The pass that acts on a key just pressed is shown a frame sooner: the
// boundary after the machine gives the program a key it did not hold is
// neither shown nor waited at (its screen is still the one from before the
// key), and the next, a pass later, shows the key's picture.  A probe on a
// pseudo-terminal of the test's own draws each boundary's screen with that
// boundary's number in its corner, under a key script of new presses (a
// grey key and a plain one of the same code count apart), a held key
// pressed again (the keyboard's repeat) and releases; the test reads which
// screens the terminal was sent.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/display/terminal/terminal_cells.h"
#include "tests/platform_support.h"
#include "tests/terminal_pty.h"
#include "tools/terminal_capture.h"

namespace {

constexpr int kCols = 160, kRows = 50, kBoundaries = 24;

struct Seen {
    pc::CellPlace place;
    std::set<int> shown;      // boundaries whose screen a frame ended on
    bool begun = false;
};

// The DAC's test colour of index i as the terminal shows it.
uint32_t Colour(int i) {
    uint32_t rgb = 0;
    for (int k = 0; k < 3; ++k) rgb = rgb << 8 | static_cast<uint32_t>((plat::DacComponent(i, k) * 255 + 31) / 63);
    return rgb;
}

void AtFrameStart(void* context, const capture::Stream& stream, size_t) {
    auto* seen = static_cast<Seen*>(context);
    const capture::Cell& corner = stream.screen().At(seen->place.x, seen->place.y);
    for (int b = 0; b < kBoundaries; ++b)
        if (corner.bg.kind == capture::Colour::kRgb && corner.bg.value == Colour(b)) seen->shown.insert(b);
}

TEST(NewKey, ThePassActingOnAKeyJustPressedIsShownAFrameSooner) {
    plat::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    // New presses at 5 (Up), 12 (grey Left) and 14 (keypad 4, the same
    // code without E0h); Up again at 8 while held; releases at 10, 16, 17.
    plat::WriteFile(dir.File("keys"), "5 48\n8 48\n10 C8\n12 E0 4B\n14 4B\n16 E0 CB\n17 CB\n");
    const std::string keys = dir.File("keys"), home = dir.path();
    pty_run::PtyChild child(kCols, kRows, [&] {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_PICTURES_DIR"})
            ::setenv(name, home.c_str(), 1);
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("COLORTERM", "truecolor", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::setenv("MAZEWALK_VIDEO", "terminal", 1);
        ::setenv("MAZEWALK_TERMINAL", "symbols", 1);
        ::setenv("MAZEWALK_KEYS", keys.c_str(), 1);
        ::execl(PLATFORM_PROBE, PLATFORM_PROBE, "mode13", "dac", ("numbered:" + std::to_string(kBoundaries)).c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.Finish(60), 0) << child.output.size() << " bytes";

    Seen seen;
    seen.place = pc::PlaceInCells(kCols, kRows, 0, 0);
    capture::Stream stream(kCols, kRows);
    // A frame ends where the next begins, or where the terminal is given back.
    stream.marks = {"\x1b[?25l", "\x1b[?1049l"};
    stream.onMark = AtFrameStart;
    stream.context = &seen;
    stream.Feed(child.output);

    for (int letThrough : {6, 13, 15})
        EXPECT_EQ(seen.shown.count(letThrough), 0u) << "boundary " << letThrough << " came after a new key";
    // The key's own pictures, and those after a repeat and a release.
    for (int next : {7, 9, 11, 14, 16})
        EXPECT_EQ(seen.shown.count(next), 1u) << "boundary " << next << "'s screen was not shown";
}

} // namespace
