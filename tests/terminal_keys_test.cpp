// The terminal's keyboard fed byte by byte, on a clock of the test's own:
// the kitty protocol's presses, repeats and releases; releases synthesized
// where the terminal sends presses only; Esc told apart from sequences;
// keypad and main-row plus and minus; the replies to the backend's queries.

#include <gtest/gtest.h>

#include <chrono>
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

TEST_F(Keys, ReleaseIsSynthesizedWhenNoRepeatCame) {
    const int first = static_cast<int>(
        std::chrono::duration_cast<milliseconds>(TerminalKeys::kFirstRepeatWait).count());
    const int gap = static_cast<int>(
        std::chrono::duration_cast<milliseconds>(TerminalKeys::kRepeatGap).count());
    // A single press is held across the repeat delay, then released.
    EXPECT_EQ(At(0, "\x1b[A"), (Bytes{0xE0, 0x48}));
    EXPECT_EQ(At(first - 1), Bytes{});
    EXPECT_EQ(At(first), (Bytes{0xE0, 0xC8}));
    EXPECT_EQ(At(first + 1000), Bytes{});

    // Held: the repeats keep it pressed (each resent, as a keyboard's
    // typematic does) until they stop for kRepeatGap.
    const int t = 10'000;
    EXPECT_EQ(At(t, "\x1bOA"), (Bytes{0xE0, 0x48}));        // the other Up of terminals
    EXPECT_EQ(At(t + 600, "\x1b[A"), (Bytes{0xE0, 0x48}));
    EXPECT_EQ(At(t + 640, "\x1b[A"), (Bytes{0xE0, 0x48}));
    EXPECT_EQ(At(t + 640 + gap - 1), Bytes{});
    EXPECT_EQ(At(t + 640 + gap), (Bytes{0xE0, 0xC8}));

    // Another key pressed: the terminal repeats that one now, the held
    // key is released at once.
    const int u = 20'000;
    EXPECT_EQ(At(u, "\x1b[A"), (Bytes{0xE0, 0x48}));
    EXPECT_EQ(At(u + 100, "\x1b[D"), (Bytes{0xE0, 0xC8, 0xE0, 0x4B}));
    EXPECT_EQ(At(u + 100 + first), (Bytes{0xE0, 0xCB}));
}

TEST_F(Keys, LoneEscIsTheKeyAfterAWhileAndSequencesMayComeInPieces) {
    const int wait = static_cast<int>(
        std::chrono::duration_cast<milliseconds>(TerminalKeys::kEscWait).count());
    EXPECT_EQ(At(0, "\x1b"), Bytes{});
    EXPECT_EQ(At(wait - 1), Bytes{});
    EXPECT_EQ(At(wait), (Bytes{0x01}));
    EXPECT_EQ(At(2000), (Bytes{0x81}));               // released by time, as any key
    // An Esc whose sequence follows in time is not the key.
    EXPECT_EQ(At(5000, "\x1b"), Bytes{});
    EXPECT_EQ(At(5000 + wait - 1, "[C"), (Bytes{0xE0, 0x4D}));
    EXPECT_EQ(At(9000), (Bytes{0xE0, 0xCD}));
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
    EXPECT_EQ(At(0, "\x1b[?1u\x1b[?2026;2$y\x1b[6;20;10t\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c"), Bytes{});
    const pc::TerminalReplies& r = keys.replies();
    EXPECT_TRUE(r.kittyKeyboard);
    EXPECT_EQ(r.synchronizedUpdate, 1);
    EXPECT_EQ(r.cellWidth, 10);
    EXPECT_EQ(r.cellHeight, 20);
    EXPECT_TRUE(r.kittyGraphics);
    EXPECT_TRUE(r.sixel);
    EXPECT_TRUE(r.primaryAttributes);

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
