// DrawView: the fill, the scaled and clipped texture columns, the open
// columns, and the copy of the view into the screen.

#include <gtest/gtest.h>

#include <cstring>

#include "mazewalk/draw.h"
#include "tests/viewer_fixture.h"

namespace {

constexpr uint8_t kUntouched = 0xEE;

class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewer_test::SetUpViewer();
        std::memset(ScreenBuffer, kUntouched, kViewBytes);
        std::memset(videoMemory, kUntouched, 64000);
    }
    void AllColumns(int16_t bitmap, int16_t texture, int16_t distance) {
        for (ColumnRecord& r : columnRecords) r = {bitmap, texture, distance};
        maxDistance = distance;
    }
    static uint8_t View(int column, int row) { return ScreenBuffer[240 * row + column]; }
};

TEST_F(DrawTest, ColumnAtDistance96ShowsTheWholeTextureOnRows8To111) {
    AllColumns(3, 0, 96);
    DrawView();
    // height 104, top 8, step 40329: row i of the column shows texel
    // floor(i * 40329 / 65536), 0 on its first row and 63 on its last.
    for (int row = 0; row < 120; ++row) {
        if (row < 8) {
            EXPECT_EQ(View(17, row), 0) << row;
        } else if (row >= 112) {
            EXPECT_EQ(View(17, row), 8) << row;
        } else {
            EXPECT_EQ(View(17, row), 64 + (row - 8) * 40329 / 65536) << row;
        }
    }
    EXPECT_EQ(View(17, 8), 64 + 0);
    EXPECT_EQ(View(17, 111), 64 + 63);
}

TEST_F(DrawTest, CloseWallsAreClippedToTheView) {
    // Distance 10: height 1000, top -440, the view shows texels 28 to 35.
    AllColumns(1, 5, 10);
    DrawView();
    EXPECT_EQ(View(0, 0), 64 + 28);
    EXPECT_EQ(View(0, 119), 64 + 35);
    for (int row = 0; row < 120; ++row)
        EXPECT_EQ(View(0, row), 64 + (440 + row) * 4194 / 65536) << row;

    // Height 122 (distance 81): top -1, the first visible row shows the
    // texel of the column's row 1.
    ASSERT_EQ(heightTable[81], 122);
    AllColumns(1, 5, 81);
    DrawView();
    EXPECT_EQ(View(0, 0), 64 + texStepTable[81] / 65536);
    EXPECT_EQ(View(0, 119), 64 + 120 * texStepTable[81] / 65536);
}

TEST_F(DrawTest, TextureColumnSelectsTheBitmapsColumn) {
    viewer_test::MakeWalls([](int n, int t, int) { return static_cast<uint8_t>(8 * n + (t & 7)); });
    for (int c = 0; c < 240; ++c) columnRecords[c] = {static_cast<int16_t>(1 + c % 16), static_cast<int16_t>(c % 64), 200};
    maxDistance = 200;
    DrawView();
    for (int c : {0, 1, 17, 63, 64, 239})
        EXPECT_EQ(View(c, 60), 8 * (1 + c % 16) + (c % 64 & 7)) << c;
}

TEST_F(DrawTest, FillFollowsTheFarthestWall) {
    // Height 0 for the farthest wall (scale 1000, distance 600): ceiling on
    // rows 0..59, floor on 60..119, and no wall pixel anywhere.
    wallScale = 1000;
    BuildScaleTables();
    ASSERT_EQ(heightTable[600], 0);
    AllColumns(2, 0, 600);
    DrawView();
    for (int row = 0; row < 120; ++row)
        for (int c : {0, 120, 239}) EXPECT_EQ(View(c, row), row < 60 ? 0 : 8) << c << "," << row;

    // A farthest wall at least 120 rows tall: no fill, the columns cover all.
    wallScale = 10000;
    BuildScaleTables();
    std::memset(ScreenBuffer, kUntouched, kViewBytes);
    AllColumns(2, 0, 80);
    ASSERT_GE(heightTable[80], 120);
    DrawView();
    for (int i = 0; i < kViewBytes; ++i) ASSERT_GE(ScreenBuffer[i], 64) << i;
}

TEST_F(DrawTest, ColumnsThatMetNoWallShowCeilingAndFloorOnly) {
    wallBitmaps[0] = nullptr;
    AllColumns(4, 0, 300);
    columnRecords[50] = {0, 0, 2047};
    maxDistance = 2047;
    DrawView();
    for (int row = 0; row < 120; ++row) EXPECT_EQ(View(50, row), row < 60 ? 0 : 8) << row;
    EXPECT_GE(View(49, 60), 64);
}

TEST_F(DrawTest, TheViewLandsAtColumn20Row40AndNowhereElse) {
    AllColumns(1, 0, 96);
    DrawView();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const uint8_t pixel = videoMemory[320 * y + x];
            if (y >= 40 && y < 160 && x >= 20 && x < 260) {
                ASSERT_EQ(pixel, View(x - 20, y - 40)) << x << "," << y;
            } else {
                ASSERT_EQ(pixel, kUntouched) << x << "," << y;
            }
        }
    }
}

} // namespace
