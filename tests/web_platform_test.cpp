// The page's side of the stand-in PC that runs natively too: its key names
// to the bytes a PC keyboard sends, and the PNG screenshots it writes
// without libpng (read back here with libpng, which checks every CRC and
// the zlib stream).

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/media/png_stored.h"
#include "platform/display/web/web_keys.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct KeyCase {
    const char* code;
    Bytes press;
    Bytes release;
};

TEST(WebKeys, NamesSendTheWindowsBytes) {
    const KeyCase cases[] = {
        {"Escape", {0x01}, {0x81}},
        {"KeyA", {0x1E}, {0x9E}},
        {"Digit0", {0x0B}, {0x8B}},
        {"Space", {0x39}, {0xB9}},
        {"ShiftLeft", {0x2A}, {0xAA}},
        {"F11", {0x57}, {0xD7}},
        {"ArrowUp", {0xE0, 0x48}, {0xE0, 0xC8}},
        {"ArrowDown", {0xE0, 0x50}, {0xE0, 0xD0}},
        {"ArrowLeft", {0xE0, 0x4B}, {0xE0, 0xCB}},
        {"ArrowRight", {0xE0, 0x4D}, {0xE0, 0xCD}},
        {"Numpad8", {0x48}, {0xC8}},
        {"NumpadAdd", {0x4E}, {0xCE}},
        {"NumpadSubtract", {0x4A}, {0xCA}},
        // The main row's plus and minus are the keypad's.
        {"Equal", {0x4E}, {0xCE}},
        {"Minus", {0x4A}, {0xCA}},
        {"NumpadEnter", {0xE0, 0x1C}, {0xE0, 0x9C}},
        {"ControlRight", {0xE0, 0x1D}, {0xE0, 0x9D}},
        {"IntlBackslash", {0x56}, {0xD6}},
        {"PrintScreen", {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
        {"Pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
    };
    for (const KeyCase& c : cases) {
        Bytes press, release;
        EXPECT_TRUE(pc::AppendWebKeyCodes(c.code, false, &press)) << c.code;
        EXPECT_TRUE(pc::AppendWebKeyCodes(c.code, true, &release)) << c.code;
        EXPECT_EQ(press, c.press) << c.code;
        EXPECT_EQ(release, c.release) << c.code;
    }
}

TEST(WebKeys, OtherNamesSendNothing) {
    for (const char* code : {"", "Fn", "F13", "MediaPlayPause", "arrowup", "ArrowUp "}) {
        Bytes bytes;
        EXPECT_FALSE(pc::AppendWebKeyCodes(code, false, &bytes)) << code;
        EXPECT_TRUE(bytes.empty()) << code;
    }
}

// The list the page keeps from the browser: every name once, each a key.
TEST(WebKeys, ExportedNamesAreExactlyTheKeys) {
    std::istringstream names(pc::WebKeyNames());
    std::set<std::string> seen;
    std::string name;
    while (names >> name) {
        EXPECT_TRUE(seen.insert(name).second) << name << " twice";
        Bytes bytes;
        EXPECT_TRUE(pc::AppendWebKeyCodes(name, false, &bytes)) << name;
    }
    EXPECT_EQ(seen.size(), 105u);   // the 102-key keyboard with the three Windows keys
}

struct PngCase {
    int width, height, colours;
};

TEST(StoredPng, LibpngReadsTheSamePixelsAndPalette) {
    // Mode 13h, the 640x480 mode (several stored blocks), one pixel.
    for (const PngCase& c : {PngCase{320, 200, 256}, PngCase{640, 480, 16}, PngCase{1, 1, 1}}) {
        Bytes pixels(static_cast<size_t>(c.width) * c.height);
        uint32_t seed = 12345;
        for (uint8_t& p : pixels) {
            seed = seed * 1103515245u + 12345u;
            p = static_cast<uint8_t>((seed >> 16) % static_cast<uint32_t>(c.colours));
        }
        std::vector<uint8_t> palette(static_cast<size_t>(c.colours) * 3);
        for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 7 + 3);
        const Bytes png = pc::EncodeStoredPng(
            c.width, c.height, pixels.data(),
            reinterpret_cast<const uint8_t(*)[3]>(palette.data()), c.colours);

        test_support::ScratchDir dir;
        ASSERT_TRUE(dir.ok());
        test_support::WriteFile(dir.File("shot.png"), png);
        test_support::IndexedPng read;
        std::string error;
        ASSERT_TRUE(test_support::ReadIndexedPng(dir.File("shot.png"), &read, &error))
            << c.width << "x" << c.height << ": " << error;
        EXPECT_TRUE(read.Indexed8());
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.height, c.height);
        EXPECT_EQ(read.pixels, pixels) << c.width << "x" << c.height;
        ASSERT_EQ(read.palette.size(), static_cast<size_t>(c.colours));
        for (int i = 0; i < c.colours; ++i) {
            EXPECT_EQ(read.palette[i].red, palette[i * 3]);
            EXPECT_EQ(read.palette[i].green, palette[i * 3 + 1]);
            EXPECT_EQ(read.palette[i].blue, palette[i * 3 + 2]);
        }
    }
}

} // namespace
