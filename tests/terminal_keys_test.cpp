// The terminal's keyboard fed byte by byte, on a clock of the test's own:
// the kitty protocol's presses, repeats and releases; where the terminal
// sends presses only, taps and holds as the program's passes see them; Esc told apart from sequences;
// keypad and main-row plus and minus; the replies to the backend's queries
// (sixel's limits among them).

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "platform/display/terminal/terminal_keys.h"

namespace {

using pc::TerminalKeys;
using Bytes = std::vector<uint8_t>;
using std::chrono::milliseconds;

class Keys : public ::testing::Test {
protected:
    // Feeds `bytes` at `ms` after the start and passes the time there.
    Bytes At(int ms, const std::string& bytes = "") {
        Bytes out;
        const auto now = start + milliseconds(ms);
        if (!bytes.empty()) keys.Feed(bytes, now, &out);
        keys.Tick(now, &out);
        return out;
    }

    TerminalKeys keys;
    TerminalKeys::Clock::time_point start = TerminalKeys::Clock::now();
};

TEST_F(Keys, KittyProtocolPressRepeatReleaseAsScanCodes) {
    keys.SetReleasesReported(true);
    struct Case {
        const char* bytes;
        Bytes scan;
    };
    const Case cases[] = {
        {"\x1b[A", {0xE0, 0x48}},                   // Up pressed (no event: a press)
        {"\x1b[1;1:2A", {0xE0, 0x48}},              // repeated
        {"\x1b[1;1:3A\x1b[A", {0xE0, 0xC8, 0xE0, 0x48}},   // released and pressed again in one read
        {"\x1b[1;1:3A", {0xE0, 0xC8}},              // released
        {"\x1b[1;1:3D", {0xE0, 0xCB}},              // Left released
        {"\x1b[57413u", {0x4E}},                    // keypad plus
        {"\x1b[57413;1:3u", {0xCE}},
        {"\x1b[57412;1:1u", {0x4A}},                // keypad minus, event given
        {"\x1b[57412;1:3u", {0xCA}},
        {"\x1b[27u", {0x01}},                       // Esc
        {"\x1b[27;1:3u", {0x81}},
        {"a", {0x1E}},                              // text: pressed as text,
        {"\x1b[97;1:3u", {0x9E}},                   // released as a code
        {"\x1b[5;1:3~", {0xE0, 0xC9}},              // Page Up released
        {"\r", {0x1C, 0x9C}},                       // Enter: no release reported
    };
    int ms = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(At(ms, c.bytes), c.scan) << "fed " << testing::PrintToString(std::string(c.bytes));
        ms += 10;
    }
    // Nothing is released by time under the protocol.
    EXPECT_EQ(At(ms, "\x1b[B"), (Bytes{0xE0, 0x50}));
    EXPECT_EQ(At(ms + 5000), Bytes{});
    EXPECT_EQ(At(ms + 5010, "\x1b[1;1:3B"), (Bytes{0xE0, 0xD0}));
}

// The program's side: frames 1/35 s apart; before each pass the keys read
// since the last are fed (each at its own time), the time is passed, and
// the bytes reach a keyboard handler as mazewalk's keeps them (the last
// byte, the releases of the arrows and of plus and minus as 0).  What the
// pass sees is recorded.
struct Typed {
    int ms;
    std::string bytes;
};

std::vector<uint8_t> Passes(TerminalKeys* keys, const std::vector<Typed>& typed, int frames) {
    const auto start = TerminalKeys::Clock::now();
    auto at = [&](double ms) { return start + std::chrono::microseconds(static_cast<long>(ms * 1000)); };
    std::vector<uint8_t> seen;
    uint8_t current = 0;
    size_t next = 0;
    for (int f = 1; f <= frames; ++f) {
        const double now = f * 1000.0 / 35;
        Bytes out;
        for (; next < typed.size() && typed[next].ms <= now; ++next)
            keys->Feed(typed[next].bytes, at(typed[next].ms), &out);
        keys->Tick(at(now), &out);
        for (uint8_t b : out) {
            current = b;
            if (b == 0xC8 || b == 0xD0 || b == 0xCB || b == 0xCD || b == 0xCA || b == 0xCE) current = 0;
        }
        seen.push_back(current);
    }
    return seen;
}

int FrameAt(double ms) { return static_cast<int>(ms * 35 / 1000); }   // the pass after `ms`

// A terminal's key held: the press, its repeat delay, then repeats every
// `interval` ms up to `last`; under the kitty protocol marked as repeats
// and followed by the release.
std::vector<Typed> Held(const std::string& press, const std::string& repeat, int delay, int interval,
                        int last, const std::string& release = "") {
    std::vector<Typed> typed{{0, press}};
    for (int t = delay; t <= last; t += interval) typed.push_back({t, repeat});
    if (!release.empty()) typed.push_back({last + 20, release});
    return typed;
}

// A hold's repeats, then one more repeat at `late` ms.
std::vector<Typed> HeldThenLate(int delay, int interval, int last, int late) {
    std::vector<Typed> typed = Held("\x1b[A", "\x1b[A", delay, interval, last);
    typed.push_back({late, "\x1b[A"});
    return typed;
}

TEST(KeyPasses, ATapIsOnePassAndAHoldActsOnEveryFrameUntilTheRepeatsStop) {
    enum Kind { kTaps, kHold, kKittyHold, kPasses };
    struct Case {
        const char* what;
        Kind kind;
        std::vector<Typed> typed;
        uint8_t key;
        int taps = 0;          // kTaps: passes that see the key
        int firstRepeat = 0;   // kHold: ms of the first repeat
        int interval = 0;      // kHold: ms between repeats
        int last = 0;          // the last repeat (kKittyHold: the release)
        std::vector<std::pair<int, bool>> after = {};   // kPasses: the pass after ms sees the key, or not
    };
    const Case cases[] = {
        {"tap of - (no releases)", kTaps, {{100, "-"}}, 0x4A, 1},
        {"tap of keypad + (no releases)", kTaps, {{100, "\x1bOk"}}, 0x4E, 1},
        {"tap of Up (no releases)", kTaps, {{100, "\x1b[A"}}, 0x48, 1},
        {"two taps of - a second apart", kTaps, {{100, "-"}, {1100, "-"}}, 0x4A, 2},
        {"tap of - within one frame (kitty)", kTaps, {{100, "-"}, {110, "\x1b[45;1:3u"}}, 0x4A, 1},
        {"Up held, repeats every 33 ms", kHold, Held("\x1b[A", "\x1b[A", 500, 33, 2000), 0x48, 0, 500, 33, 500 + 45 * 33},
        {"Up held, repeats every 40 ms", kHold, Held("\x1b[A", "\x1b[A", 660, 40, 2200), 0x48, 0, 660, 40, 660 + 38 * 40},
        {"Up held, repeats every 25 ms", kHold, Held("\x1bOA", "\x1bOA", 250, 25, 1500), 0x48, 0, 250, 25, 1500},
        {"Up held (kitty)", kKittyHold, Held("\x1b[A", "\x1b[1;1:2A", 500, 33, 2000, "\x1b[1;1:3A"), 0x48, 0, 0, 0, 2020},
        // The second press within two frames is the terminal's repeat: held
        // until the first gap (60 ms) runs out, not a tap of its own.
        {"two presses of - within two frames", kPasses, {{0, "-"}, {40, "-"}}, 0x4A, 0, 0, 0, 0,
         {{10, true}, {40, true}, {80, true}, {110, false}}},
        // Repeats every 33 ms (a gap of 49.5 ms learned), let go at 1057 ms,
        // then a repeat 88 ms after the last (between one gap and two): held
        // again for a gap, not a tap let go at the next frame.
        {"a repeat between one gap and two late", kPasses, HeldThenLate(500, 33, 995, 1083), 0x48, 0, 0, 0, 0,
         {{1020, true}, {1040, false}, {1083, true}, {1100, true}, {1130, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalKeys keys;
        keys.SetReleasesReported(c.kind == kKittyHold || std::string(c.what).find("kitty") != std::string::npos);
        const std::vector<uint8_t> seen = Passes(&keys, c.typed, 140);
        auto pass = [&](int f) { return seen[static_cast<size_t>(f)]; };
        switch (c.kind) {
        case kTaps: {
            int passes = 0;
            for (uint8_t k : seen) passes += k == c.key;
            EXPECT_EQ(passes, c.taps);
            break;
        }
        case kHold: {
            // The press alone: one pass; then nothing until the repeats come.
            int before = 0;
            for (int f = 0; f < FrameAt(c.firstRepeat); ++f) before += pass(f) == c.key;
            EXPECT_EQ(before, 1);
            // Every pass from the second repeat to the last.
            for (int f = FrameAt(c.firstRepeat + c.interval) + 1; f <= FrameAt(c.last); ++f)
                EXPECT_EQ(pass(f), c.key) << "pass " << f;
            // Stopped within one frame after the repeat that did not come.
            for (int f = FrameAt(c.last + c.interval) + 2; f < static_cast<int>(seen.size()); ++f)
                EXPECT_EQ(pass(f), 0) << "pass " << f;
            break;
        }
        case kPasses:
            for (const auto& [ms, held] : c.after)
                EXPECT_EQ(pass(FrameAt(ms)), held ? c.key : 0) << "the pass after " << ms << " ms";
            break;
        case kKittyHold:
            // Every pass from the press to the release, none from the frame
            // of the release on: it reaches the program in that frame.
            for (int f = 0; f < FrameAt(c.last); ++f) EXPECT_EQ(pass(f), c.key) << "pass " << f;
            for (int f = FrameAt(c.last); f < static_cast<int>(seen.size()); ++f)
                EXPECT_EQ(pass(f), 0) << "pass " << f;
            break;
        }
    }
}

TEST_F(Keys, AHeldKeyIsReleasedWhenAnotherIsPressed) {
    // Terminals repeat only the last key pressed: Up gives way to Left.
    EXPECT_EQ(At(0, "\x1b[A"), (Bytes{0xE0, 0x48}));
    EXPECT_EQ(At(29), (Bytes{0xE0, 0xC8}));                       // a tap: released a frame later
    EXPECT_EQ(At(500, "\x1b[A"), (Bytes{0xE0, 0x48}));             // the repeat: held
    EXPECT_EQ(At(529), Bytes{});
    EXPECT_EQ(At(533, "\x1b[D"), (Bytes{0xE0, 0xC8, 0xE0, 0x4B}));
    EXPECT_EQ(At(562), (Bytes{0xE0, 0xCB}));
    // Given back: whatever is held is released.
    EXPECT_EQ(At(1000, "\x1b[B"), (Bytes{0xE0, 0x50}));
    Bytes out;
    keys.ReleaseAll(&out);
    EXPECT_EQ(out, (Bytes{0xE0, 0xD0}));
}

TEST(KeySignals, CtrlCAndCtrlZUnderTheKittyProtocolAskForTheirSignals) {
    TerminalKeys keys;
    keys.SetReleasesReported(true);
    Bytes out;
    const auto now = TerminalKeys::Clock::now();
    keys.Feed("\x1b[122;5u", now, &out);
    EXPECT_EQ(keys.TakeSignal(), SIGTSTP);
    EXPECT_EQ(keys.TakeSignal(), 0);
    keys.Feed("\x1b[122;5:3u", now, &out);       // the release asks for nothing
    EXPECT_EQ(keys.TakeSignal(), 0);
    keys.Feed("\x1b[99;5u", now, &out);
    EXPECT_EQ(keys.TakeSignal(), SIGINT);
    keys.Feed("\x1b[122u", now, &out);           // z alone is a key
    EXPECT_EQ(keys.TakeSignal(), 0);
    EXPECT_EQ(out, (Bytes{0x2C}));
}

TEST_F(Keys, LoneEscIsTheKeyAfterAWhileAndSequencesMayComeInPieces) {
    const int wait = static_cast<int>(
        std::chrono::duration_cast<milliseconds>(TerminalKeys::kEscWait).count());
    EXPECT_EQ(At(0, "\x1b"), Bytes{});
    EXPECT_EQ(At(wait - 1), Bytes{});
    EXPECT_EQ(At(wait), (Bytes{0x01}));
    EXPECT_EQ(At(wait + 28), (Bytes{0x81}));          // released a frame later, as any tap
    // An Esc whose sequence follows in time is not the key.
    EXPECT_EQ(At(5000, "\x1b"), Bytes{});
    EXPECT_EQ(At(5000 + wait - 1, "[C"), (Bytes{0xE0, 0x4D}));
    EXPECT_EQ(At(5000 + wait + 27), (Bytes{0xE0, 0xCD}));
    // The kitty protocol's release split across reads.
    keys.SetReleasesReported(true);
    EXPECT_EQ(At(10000, "\x1b[1;1:"), Bytes{});
    EXPECT_EQ(At(10010, "3C"), (Bytes{0xE0, 0xCD}));
}

TEST_F(Keys, PlusAndMinusFromTheKeypadAndTheMainRow) {
    keys.SetReleasesReported(true);   // one press each, no timing in the way
    struct Case {
        const char* bytes;
        Bytes scan;
    };
    const Case cases[] = {
        {"\x1bOk", {0x4E}}, {"\x1bOm", {0x4A}},     // keypad in application mode
        {"+", {0x4E}}, {"=", {0x4E}}, {"-", {0x4A}},
        {"q", {0x10}}, {"Q", {0x10}}, {" ", {0x39}},
    };
    int ms = 0;
    for (const Case& c : cases) {
        Bytes got = At(ms += 10, c.bytes);
        EXPECT_EQ(got, c.scan) << "fed " << testing::PrintToString(std::string(c.bytes));
    }
}

TEST_F(Keys, RepliesAreReadAndSendNoKeys) {
    EXPECT_EQ(At(0, "\x1b[?1u\x1b[?2026;2$y\x1b[6;20;10t\x1b_Gi=31;OK\x1b\\\x1b[?1;0;256S\x1b[?2;0;1000;900S"
                    "\x1b[?1070;1$y\x1b[?62;4;22c"),
              Bytes{});
    const pc::TerminalReplies& r = keys.replies();
    EXPECT_TRUE(r.kittyKeyboard);
    EXPECT_EQ(r.synchronizedUpdate, 1);
    EXPECT_EQ(r.cellWidth, 10);
    EXPECT_EQ(r.cellHeight, 20);
    EXPECT_TRUE(r.kittyGraphics);
    EXPECT_TRUE(r.sixel);
    EXPECT_TRUE(r.primaryAttributes);
    EXPECT_EQ(r.colourRegisters, 256);
    EXPECT_EQ(r.pictureWidth, 1000);
    EXPECT_EQ(r.pictureHeight, 900);
    EXPECT_EQ(r.privateRegisters, 1);

    // XTSMGRAPHICS's failures say nothing of the limits.
    TerminalKeys refused;
    Bytes none;
    refused.Feed("\x1b[?1;3;0S\x1b[?2;1;0S\x1b[?1070;0$y", start, &none);
    EXPECT_EQ(none, Bytes{});
    EXPECT_EQ(refused.replies().colourRegisters, 0);
    EXPECT_EQ(refused.replies().pictureWidth, 0);
    EXPECT_EQ(refused.replies().privateRegisters, 0);

    TerminalKeys plain;
    Bytes out;
    plain.Feed("\x1b[?2026;0$y\x1b[?1;2c", start, &out);
    EXPECT_EQ(out, Bytes{});
    EXPECT_EQ(plain.replies().synchronizedUpdate, 0);
    EXPECT_FALSE(plain.replies().sixel);
    EXPECT_FALSE(plain.replies().kittyKeyboard);
    EXPECT_TRUE(plain.replies().primaryAttributes);
}

} // namespace

namespace {

// F12 and Shift+F12 as each kind of terminal sends them: the display's
// own keys, counted once a press, and nothing for the program.
TEST(DisplayKeys, F12IsAStillAndShiftF12AClipAndNeitherReachesTheProgram) {
    struct Case {
        const char* name;
        bool kitty;            // releases reported
        std::string bytes;
        bool still, clip;
    };
    const Case cases[] = {
        {"xterm's F12", false, "\x1b[24~", true, false},
        {"xterm's Shift+F12", false, "\x1b[24;2~", false, true},
        {"kitty's F12 pressed and released", true, "\x1b[24~\x1b[24;1:3~", true, false},
        {"kitty's Shift+F12 pressed, repeated, released", true, "\x1b[24;2~\x1b[24;2:2~\x1b[24;2:3~", false, true},
        {"kitty's F12 with its event type", true, "\x1b[24;1:1~", true, false},
        {"F11 is the program's", false, "\x1b[23~", false, false},
    };
    for (const Case& c : cases) {
        pc::TerminalKeys keys;
        keys.SetReleasesReported(c.kitty);
        Bytes out;
        const auto now = TerminalKeys::Clock::now();
        keys.Feed(c.bytes, now, &out);
        keys.Tick(now + milliseconds(100), &out);
        const pc::DisplayKeys got = keys.TakeDisplayKeys();
        EXPECT_EQ(got.still, c.still) << c.name;
        EXPECT_EQ(got.clip, c.clip) << c.name;
        const bool any = !out.empty();
        EXPECT_EQ(any, !c.still && !c.clip) << c.name << ": bytes for the program";
        EXPECT_FALSE(keys.TakeDisplayKeys().still) << c.name << ": counted twice";
    }
    // A terminal without releases repeats a held F12: one still, until a
    // press after the repeat's wait.
    pc::TerminalKeys keys;
    Bytes out;
    const auto start = TerminalKeys::Clock::now();
    for (int ms : {0, 500, 533, 566})
        keys.Feed("\x1b[24~", start + milliseconds(ms), &out);
    EXPECT_TRUE(keys.TakeDisplayKeys().still);
    keys.Feed("\x1b[24~", start + milliseconds(600), &out);
    EXPECT_FALSE(keys.TakeDisplayKeys().still) << "a repeat counted as a press";
    keys.Feed("\x1b[24~", start + milliseconds(2000), &out);
    EXPECT_TRUE(keys.TakeDisplayKeys().still);
    EXPECT_TRUE(out.empty());
}

} // namespace
