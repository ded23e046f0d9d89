// The desktop icon that `mkdata --icon` draws: the same bytes on every run
// and as the build wrote them, a 128x128 indexed PNG in the data set's
// palette, and a picture (a corridor of shaded walls, not a blank).

#include <gtest/gtest.h>

#include <set>

#include "tests/test_support.h"

namespace {

using test_support::ReadFile;
using test_support::RunProgram;
using test_support::ScratchDir;

TEST(DesktopIcon, IsDeterministicIndexedAndAPicture) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_EQ(RunProgram({MKDATA_PATH, "--icon", dir.File("a.png")}).status, 0);
    ASSERT_EQ(RunProgram({MKDATA_PATH, "--icon", dir.File("b.png")}).status, 0);
    const std::string a = ReadFile(dir.File("a.png"));
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == ReadFile(dir.File("b.png")));
    EXPECT_TRUE(a == ReadFile(MAZEWALK_BUILD_DIR "/desktop/mazewalk.png"));

    test_support::IndexedPng png;
    std::string error;
    ASSERT_TRUE(test_support::ReadIndexedPng(dir.File("a.png"), &png, &error)) << error;
    EXPECT_TRUE(png.Indexed8());
    EXPECT_EQ(png.width, 128);
    EXPECT_EQ(png.height, 128);
    ASSERT_EQ(png.palette.size(), 256u);
    // The data set's palette: index 3 is its white, and the palette file
    // holds the same colours as 6-bit values.
    const std::string pal = ReadFile(MAZEWALK_DATA_DIR "/palette.pal");
    ASSERT_EQ(pal.size(), 1024u);
    for (int i = 0; i < 256; ++i) {
        const auto six = [&](int k) { return (static_cast<uint8_t>(pal[3 * i + k]) * 255 + 31) / 63; };
        EXPECT_EQ(png.palette[i].red, six(0)) << i;
        EXPECT_EQ(png.palette[i].green, six(1)) << i;
        EXPECT_EQ(png.palette[i].blue, six(2)) << i;
    }
    std::set<uint8_t> used(png.pixels.begin(), png.pixels.end());
    EXPECT_GE(used.size(), 30u) << "hardly a picture";
    // The corridor's two walls: both halves are mostly shaded material
    // (indices of the ramps, 16 and up), not the frame's fixed colours.
    int left = 0, right = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            (x < 64 ? left : right) += png.At(x, y) >= 16 ? 1 : 0;
    EXPECT_GT(left, 4000);
    EXPECT_GT(right, 4000);
}

} // namespace
