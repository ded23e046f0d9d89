// The terminal display's output as a slow terminal reads it: the display
// (the module itself, in a child on a pseudo-terminal of the test's own)
// shows screens that change over a wide area at 35 frames a second.  Every
// frame that reaches the terminal must be whole: the cells decoded from the
// stream at each frame's end are the cells of one of the screens, converted
// whole, in the order they were shown.  The test and the display take turns
// (a pipe between them), so that what is checked never depends on how fast
// either runs:
//   - the display shows a plain screen, which the test reads whole;
//   - then, the terminal filled with bytes a terminal ignores (so that
//     however much a pseudo-terminal holds, no frame fits in it) and the
//     test reading nothing at all, the display shows 30 screens: the first
//     reaches the terminal (once the test reads again, however long it
//     paused mid-frame), none of the 29 it could not take is sent, part or
//     whole;
//   - then the test reads slowly, in small pieces, while the display shows
//     the other 40, leaving out those the terminal cannot take;
//   - the display shows its last screen until the test has it: the newest
//     screen is the one that stays.
// With and without the terminal answering for synchronized update, and in
// a locale that is not UTF-8 (the cells in ASCII, not a byte beyond).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/display/backend.h"
#include "platform/display/terminal/terminal_cells.h"
#include "tests/terminal_module.h"
#include "tests/terminal_pty.h"
#include "tools/terminal_capture.h"

namespace {

constexpr int kCols = 160, kRows = 50, kFrames = 70;

struct Screens {
    uint8_t palette[256][3];
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<uint8_t> plain;   // the border's colour alone: the first screen drawn
};

// Screen k: a plain border round a patterned area that moves every frame.
const Screens& TheScreens() {
    static const Screens s = [] {
        Screens out{};
        for (int i = 0; i < 256; ++i) {
            out.palette[i][0] = static_cast<uint8_t>(i * 37);
            out.palette[i][1] = static_cast<uint8_t>(i * 91);
            out.palette[i][2] = static_cast<uint8_t>(i * 53);
        }
        for (int k = 0; k < kFrames; ++k) {
            std::vector<uint8_t> p(320 * 200, 3);
            for (int y = 40; y < 140; ++y)
                for (int x = 40; x < 200; ++x)
                    p[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)] =
                        static_cast<uint8_t>(10 + ((x + 5 * k) / 6 + (y + 2 * k) / 5) % 200);
            out.pixels.push_back(std::move(p));
        }
        out.plain.assign(320 * 200, 3);
        return out;
    }();
    return s;
}

// A cell as it looks, whichever of its forms was written.
std::string Look(uint32_t ch, uint32_t fg, uint32_t bg) {
    const pc::TerminalCell c = pc::Canonical({ch, static_cast<int32_t>(fg), static_cast<int32_t>(bg)});
    return std::to_string(c.ch) + "," + std::to_string(c.fg) + "," + std::to_string(c.bg) + ";";
}

std::string Picture(const capture::Screen& s, const pc::CellPlace& place) {
    std::string out;
    for (int y = 0; y < place.rows; ++y)
        for (int x = 0; x < place.cols; ++x) {
            const capture::Cell& c = s.At(place.x + x, place.y + y);
            out += Look(c.ch, c.fg.value, c.bg.value);
        }
    return out;
}

constexpr int kStalled = 30;   // the screens shown while the test reads nothing

// The turns, one byte each on the pipes between the test and the display.
constexpr char kFill = 'F', kShownStalled = 'S', kGoOn = 'G', kEnd = 'E';

struct Turns {
    int toTest[2] = {-1, -1};
    int toDisplay[2] = {-1, -1};
    bool ok = ::pipe(toTest) == 0 && ::pipe(toDisplay) == 0;
    ~Turns() {
        for (int fd : {toTest[0], toTest[1], toDisplay[0], toDisplay[1]})
            if (fd >= 0) ::close(fd);
    }
};

// Waits up to `seconds` for a byte on fd; the byte, or 0.
char Await(int fd, double seconds) {
    pollfd p{fd, POLLIN, 0};
    char byte = 0;
    if (::poll(&p, 1, static_cast<int>(seconds * 1000)) == 1 && ::read(fd, &byte, 1) == 1) return byte;
    return 0;
}

void Say(int fd, char byte) {
    if (::write(fd, &byte, 1) != 1) ::_exit(113);
}

// Fills what the pseudo-terminal holds unread with bytes a terminal ignores
// (NUL, which the display never writes and the test leaves out), through a
// descriptor of its own that does not wait, so that no frame fits in it while
// the test reads nothing, however much this machine's pseudo-terminals hold.
void FillTheTerminal() {
    const char* terminal = ::ttyname(STDIN_FILENO);   // standard output is held while the display runs
    const int fd = terminal != nullptr ? ::open(terminal, O_WRONLY | O_NONBLOCK | O_NOCTTY) : -1;
    if (fd < 0) ::_exit(114);
    const std::string nothing(4096, '\0');
    while (::write(fd, nothing.data(), nothing.size()) > 0) {}
    ::close(fd);
}

// What the display wrote: the output without the filler.
std::string Written(const std::string& output) {
    std::string out;
    out.reserve(output.size());
    for (char c : output)
        if (c != '\0') out += c;
    return out;
}

// The display's side, in the child.
[[noreturn]] void ShowScreensOnTheTerminal(const Turns& turns) {
    pc::Backend* display = pty_run::OpenTerminalModule(TERMINAL_MODULE, "stream");
    const Screens& s = TheScreens();
    auto view = [&](int k) {
        const uint8_t* pixels = k < 0 ? s.plain.data() : s.pixels[static_cast<size_t>(k)].data();
        return pc::ScreenView{0x13, 320, 200, pixels, s.palette, 256};
    };
    auto show = [&](int k) {
        std::vector<uint8_t> keys;
        bool closing = false;
        display->Frame(view(k), &keys, &closing);
    };
    // The plain screen first (the terminal is taken and asked what it can
    // do); once the test has it, the terminal filled, and the 30 screens.
    show(-1);
    if (Await(turns.toDisplay[0], 600) != kFill) ::_exit(115);
    FillTheTerminal();
    for (int k = 0; k < kStalled; ++k) show(k);
    Say(turns.toTest[1], kShownStalled);
    Await(turns.toDisplay[0], 600);
    for (int k = kStalled; k < kFrames; ++k) show(k);
    // The last screen again at every frame, until the terminal has it.
    while (Await(turns.toDisplay[0], 0) != kEnd) show(kFrames - 1);
    display->LastScreen(view(kFrames - 1));
    delete display;
    ::_exit(0);
}

struct Check {
    std::map<std::string, int> complete;   // each screen's cells, converted whole
    std::vector<int> shown;                // the screens the terminal showed
    pc::CellPlace place;
    bool begun = false;               // the first frame has cleared the screen
    int whole = 0, torn = 0;
    std::vector<std::string> seen;
};

void AtMark(void* context, const capture::Stream& stream, size_t mark) {
    auto* c = static_cast<Check*>(context);
    if (mark == 0) {                  // erasing: the first frame begins
        c->begun = true;
        return;
    }
    if (!c->begun) return;
    const std::string now = Picture(stream.screen(), c->place);
    if (!c->seen.empty() && c->seen.back() == now) return;   // no frame since
    c->seen.push_back(now);
    const auto it = c->complete.find(now);
    if (it == c->complete.end()) {
        ++c->torn;
    } else {
        ++c->whole;
        c->shown.push_back(it->second);
    }
}

enum class Kind { kPlain, kSynchronized, kAscii };

class SlowTerminal : public ::testing::TestWithParam<Kind> {};

TEST_P(SlowTerminal, EveryFrameThatReachesItIsWholeAndFramesItCannotTakeAreLeftOut) {
    const bool synchronized = GetParam() == Kind::kSynchronized;
    const bool ascii = GetParam() == Kind::kAscii;
    ::setenv("COLORTERM", "truecolor", 1);
    ::setenv("TERM", "xterm-256color", 1);
    // Outside UTF-8 the cells are ASCII characters.
    ::setenv("LC_ALL", ascii ? "C" : "C.UTF-8", 1);
    Check check;
    check.place = pc::PlaceInCells(kCols, kRows, 0, 0);

    // The screens converted whole, here.
    const Screens& s = TheScreens();
    std::string plain, last;
    for (int k = -1; k < kFrames; ++k) {
        pc::CellCanvas canvas;
        canvas.Configure(check.place.cols, check.place.rows, pc::CellColours::kTrueColour,
                         ascii ? pc::CellSymbols::kAscii : pc::CellSymbols::kBlocks);
        const uint8_t* pixels = k < 0 ? s.plain.data() : s.pixels[static_cast<size_t>(k)].data();
        canvas.Draw({0x13, 320, 200, pixels, s.palette, 256});
        std::string cells;
        for (const pc::TerminalCell& c : canvas.cells())
            cells += Look(c.ch, static_cast<uint32_t>(c.fg), static_cast<uint32_t>(c.bg));
        check.complete.emplace(cells, k);
        if (k == -1) plain = cells;
        if (k == kFrames - 1) last = cells;
    }

    const Turns turns;
    ASSERT_TRUE(turns.ok);
    pty_run::PtyChild child(kCols, kRows, [&turns] { ShowScreensOnTheTerminal(turns); });
    ASSERT_TRUE(child.started());
    if (synchronized) child.replies = "\x1b[?2026;2$y";
    capture::Stream stream(kCols, kRows);
    // A frame ends where the next begins, or at the synchronized update's
    // end, or where the terminal is given back.
    stream.marks = {"\x1b[2J", "\x1b[?25l", "\x1b[?2026l", "\x1b[?1049l"};
    stream.onMark = AtMark;
    stream.context = &check;
    size_t fed = 0;
    auto feed = [&] {
        stream.Feed(Written(child.output.substr(fed)));
        fed = child.output.size();
    };
    // Reads until the terminal shows `cells` (or a hung run's two minutes
    // have passed), 256 bytes a read, `pause` between.
    auto readUntil = [&](const std::string& cells, std::chrono::microseconds pause) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!child.Exited() && Picture(stream.screen(), check.place) != cells &&
               std::chrono::steady_clock::now() < until) {
            child.Read(256, 50);
            feed();
            std::this_thread::sleep_for(pause);
        }
    };

    // The display's queries answered (Read answers them) and its plain
    // screen read; then the terminal filled, and nothing read while the
    // display shows the first 30 screens, and for a while after: the first
    // frame stays on its way all that time.
    readUntil(plain, std::chrono::microseconds(0));
    ASSERT_EQ(Picture(stream.screen(), check.place), plain) << "the plain screen did not come";
    Say(turns.toDisplay[1], kFill);
    char said = 0;
    for (int second = 0; second < 600 && said == 0 && !child.Exited(); ++second) said = Await(turns.toTest[0], 1);
    ASSERT_EQ(said, kShownStalled) << "the display did not show its screens";
    if (GetParam() == Kind::kPlain) std::this_thread::sleep_for(std::chrono::seconds(3));
    Say(turns.toDisplay[1], kGoOn);
    // 256 bytes a read, a millisecond and a half between: far slower than
    // the screens come, until the last screen is on the terminal whole.
    readUntil(last, std::chrono::microseconds(1500));
    Say(turns.toDisplay[1], kEnd);
    ASSERT_EQ(child.Finish(60), 0) << "the display's child failed";
    feed();
    const std::string written = Written(child.output);

    EXPECT_EQ(check.torn, 0) << "frames that reached the terminal in part, of " << check.seen.size();
    // In order, each newer than the last (no stale frames queued).
    for (size_t i = 1; i < check.shown.size(); ++i) EXPECT_LT(check.shown[i - 1], check.shown[i]);
    ASSERT_GE(check.shown.size(), 3u);
    EXPECT_EQ(check.shown[0], -1);
    // Of the screens shown while the terminal took nothing, the first alone.
    EXPECT_EQ(check.shown[1], 0);
    EXPECT_GE(check.shown[2], kStalled) << "a screen the terminal could not take was sent all the same";
    EXPECT_EQ(check.shown.back(), kFrames - 1) << "the newest screen is not the one that stayed";
    if (ascii) {
        const size_t high = static_cast<size_t>(std::count_if(written.begin(), written.end(),
                                                              [](char c) { return (c & 0x80) != 0; }));
        EXPECT_EQ(high, 0u) << "bytes that are not ASCII";
    }
    if (synchronized) {
        // Each frame inside one synchronized update, none inside another.
        int depth = 0, most = 0;
        for (size_t at = 0; (at = written.find("\x1b[?2026", at)) != std::string::npos; at += 7) {
            const char final = written[at + 7];
            if (final != 'h' && final != 'l') continue;
            depth += final == 'h' ? 1 : -1;
            most = std::max(most, depth);
            EXPECT_GE(depth, 0);
        }
        EXPECT_EQ(most, 1);
        EXPECT_EQ(depth, 0);
    } else {
        EXPECT_EQ(written.find("\x1b[?2026h"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Update, SlowTerminal, ::testing::Values(Kind::kPlain, Kind::kSynchronized, Kind::kAscii),
                         [](const ::testing::TestParamInfo<Kind>& p) {
                             return p.param == Kind::kSynchronized ? "Synchronized"
                                    : p.param == Kind::kAscii      ? "AsciiOutsideUtf8"
                                                                   : "Plain";
                         });

} // namespace
