// The window's keyboard table: host keys to the bytes a PC keyboard sends.

#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/display/window/window_scancodes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Starts from an empty vector and drops the result of AppendScanCodes, so a scancode without a
// code and the release of Pause both come back empty. Tests that must tell those two apart call
// AppendScanCodes themselves.
Bytes Send(int scancode, bool released) {
    Bytes bytes;
    pc::AppendScanCodes(scancode, released, &bytes);
    return bytes;
}

// Both sequences are complete and in sending order. An empty release means that letting the key go
// sends nothing, as with Pause.
struct KeyCase {
    const char* name;
    int scancode;
    Bytes press;
    Bytes release;
};

TEST(WindowScanCodes, KeysSendTheirSet1Bytes) {
    // The bytes are written out rather than computed, which also covers keys that follow no simple
    // rule: main-row minus sends two codes, 0C 4A, and releases them in the same order as 8C CA,
    // while Print Screen releases its two in reverse.
    const KeyCase cases[] = {
        {"Esc", SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
        {"A", SDL_SCANCODE_A, {0x1E}, {0x9E}},
        {"Q", SDL_SCANCODE_Q, {0x10}, {0x90}},
        {"M", SDL_SCANCODE_M, {0x32}, {0xB2}},
        {"1", SDL_SCANCODE_1, {0x02}, {0x82}},
        {"0", SDL_SCANCODE_0, {0x0B}, {0x8B}},
        {"Enter", SDL_SCANCODE_RETURN, {0x1C}, {0x9C}},
        {"Space", SDL_SCANCODE_SPACE, {0x39}, {0xB9}},
        {"/", SDL_SCANCODE_SLASH, {0x35}, {0xB5}},
        {"left Shift", SDL_SCANCODE_LSHIFT, {0x2A}, {0xAA}},
        {"left Ctrl", SDL_SCANCODE_LCTRL, {0x1D}, {0x9D}},
        {"left Alt", SDL_SCANCODE_LALT, {0x38}, {0xB8}},
        {"F1", SDL_SCANCODE_F1, {0x3B}, {0xBB}},
        {"F10", SDL_SCANCODE_F10, {0x44}, {0xC4}},
        {"F11", SDL_SCANCODE_F11, {0x57}, {0xD7}},
        {"F12", SDL_SCANCODE_F12, {0x58}, {0xD8}},
        // The grey arrows with E0h, the keypad's without.
        {"Up", SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
        {"Down", SDL_SCANCODE_DOWN, {0xE0, 0x50}, {0xE0, 0xD0}},
        {"Left", SDL_SCANCODE_LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}},
        {"Right", SDL_SCANCODE_RIGHT, {0xE0, 0x4D}, {0xE0, 0xCD}},
        {"keypad 8", SDL_SCANCODE_KP_8, {0x48}, {0xC8}},
        {"keypad 2", SDL_SCANCODE_KP_2, {0x50}, {0xD0}},
        {"keypad 4", SDL_SCANCODE_KP_4, {0x4B}, {0xCB}},
        {"keypad 6", SDL_SCANCODE_KP_6, {0x4D}, {0xCD}},
        {"keypad plus", SDL_SCANCODE_KP_PLUS, {0x4E}, {0xCE}},
        {"keypad minus", SDL_SCANCODE_KP_MINUS, {0x4A}, {0xCA}},
        {"main-row minus, keypad minus too", SDL_SCANCODE_MINUS, {0x0C, 0x4A}, {0x8C, 0xCA}},
        {"main-row equals, keypad plus too", SDL_SCANCODE_EQUALS, {0x0D, 0x4E}, {0x8D, 0xCE}},
        {"keypad *", SDL_SCANCODE_KP_MULTIPLY, {0x37}, {0xB7}},
        {"keypad 0", SDL_SCANCODE_KP_0, {0x52}, {0xD2}},
        {"keypad .", SDL_SCANCODE_KP_PERIOD, {0x53}, {0xD3}},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
        {"keypad /", SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
        {"right Ctrl", SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
        {"right Alt", SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
        {"Insert", SDL_SCANCODE_INSERT, {0xE0, 0x52}, {0xE0, 0xD2}},
        {"Delete", SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
        {"Home", SDL_SCANCODE_HOME, {0xE0, 0x47}, {0xE0, 0xC7}},
        {"End", SDL_SCANCODE_END, {0xE0, 0x4F}, {0xE0, 0xCF}},
        {"Page Up", SDL_SCANCODE_PAGEUP, {0xE0, 0x49}, {0xE0, 0xC9}},
        {"Page Down", SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}},
        {"Print Screen", SDL_SCANCODE_PRINTSCREEN, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
        {"Pause", SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(Send(c.scancode, false), c.press) << c.name << " pressed";
        EXPECT_EQ(Send(c.scancode, true), c.release) << c.name << " released";
    }
}

TEST(WindowScanCodes, BytesAreAppended) {
    // The byte already there must survive both calls: 11, then E0 48 for Up pressed, then 81 for
    // Esc released.
    Bytes bytes = {0x11};
    EXPECT_TRUE(pc::AppendScanCodes(SDL_SCANCODE_UP, false, &bytes));
    EXPECT_TRUE(pc::AppendScanCodes(SDL_SCANCODE_ESCAPE, true, &bytes));
    EXPECT_EQ(bytes, (Bytes{0x11, 0xE0, 0x48, 0x81}));
}

TEST(WindowScanCodes, KeysWithoutACodeSendNothing) {
    // The last three lie outside SDL's range: below zero, the first value past the end, and far
    // beyond it. They must be refused like a key that has no code.
    const int cases[] = {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_F13, SDL_SCANCODE_MUTE,
                         SDL_SCANCODE_AUDIONEXT, -1, SDL_NUM_SCANCODES, 1 << 20};
    for (int scancode : cases) {
        // Starting with a byte in place shows a vector that was cleared as well as one that was
        // added to.
        Bytes bytes = {0x42};
        EXPECT_FALSE(pc::AppendScanCodes(scancode, false, &bytes)) << scancode;
        EXPECT_FALSE(pc::AppendScanCodes(scancode, true, &bytes)) << scancode;
        EXPECT_EQ(bytes, Bytes{0x42}) << scancode;
    }
}

// Across the whole table: a release is its press with bit 7 set on each code
// byte (not on the E0h prefix), and no two keys send the same press (the 102-key board's key beside
// Enter shares the backslash's position and code).
TEST(WindowScanCodes, TableIsConsistent) {
    // Maps each press to the first scancode found sending it. Whole sequences are compared, so
    // keypad 8 (48) and grey Up (E0 48) do not clash.
    std::map<Bytes, int> owner;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        Bytes press, release;
        if (!pc::AppendScanCodes(sc, false, &press)) continue;
        // A key that has a press must be known for its release too, even Pause, whose release adds
        // no bytes.
        ASSERT_TRUE(pc::AppendScanCodes(sc, true, &release)) << sc;
        // Neither fits the bit 7 rule: Pause has no release, and Print Screen's E0 2A E0 37 would
        // give E0 AA E0 B7, not the E0 B7 E0 AA it sends.
        if (sc == SDL_SCANCODE_PAUSE || sc == SDL_SCANCODE_PRINTSCREEN) continue;
        ASSERT_FALSE(press.empty()) << sc;
        // A press must end in a code, not a prefix, with bit 7 clear; otherwise setting that bit
        // would not tell release from press.
        EXPECT_LT(press.back(), 0x80) << sc;
        // For example E0 48 becomes E0 C8, and the two codes 0D 4E become 8D CE.
        Bytes expected = press;
        for (uint8_t& b : expected)
            if (b != 0xE0) b = static_cast<uint8_t>(b | 0x80);
        EXPECT_EQ(release, expected) << sc;
        // Skipped only here, so the shared key still has its release checked above.
        if (sc == SDL_SCANCODE_NONUSHASH) continue;
        // emplace leaves an existing entry alone, so on a clash the iterator gives the earlier
        // scancode for the message.
        const auto [it, fresh] = owner.emplace(press, sc);
        EXPECT_TRUE(fresh) << "scancodes " << it->second << " and " << sc << " send the same bytes";
    }
    // The loop passes over scancodes without a code, so only this count would notice a table that
    // had lost many of its keys.
    EXPECT_GE(owner.size(), 100u);   // the 102-key board, less the two sequences and one twin
}

} // namespace
