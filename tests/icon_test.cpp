// The desktop icon that `mkdata --icon` draws at each size the install puts
// in the icon theme (48, 64, 128 when no size is given, 256): the same bytes
// on every run and as the build wrote them, an indexed PNG of that size in
// the data set's palette, and a picture at every size (a corridor of shaded
// walls, not a blank nor one size scaled).

#include <gtest/gtest.h>

#include <set>

#include "tests/test_support.h"

namespace {

using test_support::ReadFile;
using test_support::RunProgram;
using test_support::ScratchDir;

TEST(DesktopIcon, IsDeterministicIndexedAndAPictureAtEachSize) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string pal = ReadFile(MAZEWALK_DATA_DIR "/palette.pal");
    ASSERT_EQ(pal.size(), 1024u);
    struct Case {
        const char* size;   // nullptr: none given
        int side;
        const char* built;
    };
    const Case cases[] = {{"48", 48, "mazewalk-48.png"},
                          {"64", 64, "mazewalk-64.png"},
                          {nullptr, 128, "mazewalk.png"},
                          {"256", 256, "mazewalk-256.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        std::vector<std::string> args = {MKDATA_PATH, "--icon", dir.File("a.png")};
        if (c.size != nullptr) args.insert(args.end(), {"--size", c.size});
        ASSERT_EQ(RunProgram(args).status, 0);
        args[2] = dir.File("b.png");
        ASSERT_EQ(RunProgram(args).status, 0);
        const std::string a = ReadFile(dir.File("a.png"));
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(a == ReadFile(dir.File("b.png")));
        EXPECT_TRUE(a == ReadFile(std::string(MAZEWALK_BUILD_DIR "/desktop/") + c.built));

        test_support::IndexedPng png;
        std::string error;
        ASSERT_TRUE(test_support::ReadIndexedPng(dir.File("a.png"), &png, &error)) << error;
        EXPECT_TRUE(png.Indexed8());
        EXPECT_EQ(png.width, c.side);
        EXPECT_EQ(png.height, c.side);
        ASSERT_EQ(png.palette.size(), 256u);
        // The data set's palette: the palette file holds the same colours
        // as 6-bit values.
        for (int i = 0; i < 256; ++i) {
            const auto six = [&](int k) { return (static_cast<uint8_t>(pal[3 * i + k]) * 255 + 31) / 63; };
            EXPECT_EQ(png.palette[i].red, six(0)) << i;
            EXPECT_EQ(png.palette[i].green, six(1)) << i;
            EXPECT_EQ(png.palette[i].blue, six(2)) << i;
        }
        std::set<uint8_t> used(png.pixels.begin(), png.pixels.end());
        EXPECT_GE(used.size(), 20u) << "hardly a picture";
        // The corridor's two walls: both halves are mostly shaded material
        // (indices of the ramps, 16 and up), not the frame's fixed colours;
        // a quarter of the picture each at 128 pixels (4000 of 16384).
        int left = 0, right = 0;
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x)
                (x < c.side / 2 ? left : right) += png.At(x, y) >= 16 ? 1 : 0;
        EXPECT_GT(left, c.side * c.side / 4);
        EXPECT_GT(right, c.side * c.side / 4);
    }
}

} // namespace
