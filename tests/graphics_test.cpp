// The graphics library over the 640x480, 16-colour screen: setting the mode,
// the pixel calls with their colour and coordinate limits, leaving the mode.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/testing.h"
#include "platform/video.h"

namespace {

class GraphicsLibrary : public testing::Test {
protected:
    void SetUp() override {
        pc::ProgramInfo program;
        program.name = "graphics_test";
        program.boundary = pc::Boundary::kKeyboardPoll;
        std::string error;
        ASSERT_TRUE(pc::PowerOnWith(program,
                                    {{"MAZEWALK_VIDEO", "headless"}}, &error))
            << error;
    }
    void TearDown() override { pc::PowerOff(); }

    static void Open() {
        int driver = pc::kGraphicsVga;
        int mode = pc::kGraphicsVgaHigh;
        pc::initgraph(&driver, &mode, "");
        ASSERT_EQ(pc::graphresult(), 0);
    }
};

TEST_F(GraphicsLibrary, InitgraphEntersTheModeAndClosegraphLeavesIt) {
    Open();
    EXPECT_EQ(pc::VideoMode(), pc::kMode12h);
    EXPECT_EQ(pc::getmaxx(), 639);
    EXPECT_EQ(pc::getmaxy(), 479);
    pc::putpixel(3, 4, 12);
    EXPECT_EQ(pc::HighResScreen()[4 * 640 + 3], 12);
    EXPECT_EQ(pc::getpixel(3, 4), 12u);

    pc::closegraph();
    EXPECT_EQ(pc::VideoMode(), pc::kTextMode);
    // The mode's limits are still answered after leaving it.
    EXPECT_EQ(pc::getmaxx(), 639);
    EXPECT_EQ(pc::getmaxy(), 479);
    // With no graphics mode the pixel calls touch nothing.
    pc::putpixel(5, 5, 9);
    EXPECT_EQ(pc::HighResScreen()[5 * 640 + 5], 0);
    EXPECT_EQ(pc::getpixel(3, 4), 0u);
}

TEST_F(GraphicsLibrary, ScreenKeepsTheLowFourBitsOfTheColour) {
    Open();
    struct Case {
        int colour;
        unsigned shown;
    };
    const Case cases[] = {{5, 5}, {15, 15}, {16, 0}, {0x1F, 15}, {-7, 9}, {-14, 2}, {30, 14},
                          {171, 11}, {-32768, 0}, {32767, 15}};
    int x = 0;
    for (const Case& c : cases) {
        pc::putpixel(x, 0, c.colour);
        EXPECT_EQ(pc::getpixel(x, 0), c.shown) << "colour " << c.colour;
        ++x;
    }
}

TEST_F(GraphicsLibrary, PixelsOffTheScreenAreIgnored) {
    Open();
    uint8_t* screen = pc::HighResScreen();
    std::memset(screen, 7, 640 * 480);
    const int outside[][2] = {{-1, 0}, {640, 0}, {0, -1}, {0, 480}, {-1, 1}, {640, 478},
                              {639, -1}, {100000, 0}, {0, 100000}, {-100000, -100000}};
    for (const auto& p : outside) {
        pc::putpixel(p[0], p[1], 3);
        EXPECT_EQ(pc::getpixel(p[0], p[1]), 0u) << p[0] << "," << p[1];
    }
    for (int i = 0; i < 640 * 480; ++i)
        ASSERT_EQ(screen[i], 7) << "pixel (" << i % 640 << ", " << i / 640 << ") was written";
    // The corners themselves are on the screen.
    pc::putpixel(639, 479, 1);
    pc::putpixel(0, 0, 2);
    EXPECT_EQ(pc::getpixel(639, 479), 1u);
    EXPECT_EQ(pc::getpixel(0, 0), 2u);
}

// A row reads what getpixel reads, pixel for pixel: the screen's row on the
// screen, colour 0 off it and outside the mode.
TEST_F(GraphicsLibrary, PixelRowReadsAsGetpixelDoes) {
    Open();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) pc::putpixel(x, y, x * 7 + y * 3);
    for (const int y : {-1, 0, 1, 240, 479, 480, 100000}) {
        const unsigned char* row = pc::getpixelrow(y);
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(row[x], pc::getpixel(x, y)) << "pixel (" << x << ", " << y << ")";
    }
    EXPECT_EQ(pc::getpixelrow(7)[5], (5 * 7 + 7 * 3) & 15);
    pc::closegraph();
    for (int x = 0; x < 640; ++x) ASSERT_EQ(pc::getpixelrow(7)[x], 0) << "x " << x;
}

TEST_F(GraphicsLibrary, UnknownDriverOrModeFailsInTextMode) {
    const int requests[][2] = {{1, 2}, {0, 0}, {9, 0}, {9, 3}};
    for (const auto& r : requests) {
        int driver = r[0];
        int mode = r[1];
        pc::initgraph(&driver, &mode, "");
        const int result = pc::graphresult();
        EXPECT_NE(result, 0) << "driver " << r[0] << " mode " << r[1];
        EXPECT_EQ(pc::VideoMode(), pc::kTextMode);
        EXPECT_GT(std::strlen(pc::grapherrormsg(result)), 0u);
    }
    // A later good request still succeeds and clears the result.
    Open();
}

} // namespace
