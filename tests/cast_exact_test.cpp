// The view's cast against a plain column-by-column cast written here from
// the rules of the two grid walks: every record, the farthest distance and
// the four hit values, over thousands of seeded poses at every scale; and
// each of the sixteen wall values cast and drawn as its own picture.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "mazewalk/draw.h"
#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "mazewalk/raycast.h"
#include "mazewalk/tables.h"
#include "tests/geometry_support.h"
#include "tests/viewer_fixture.h"

namespace {

using geo_test::GuardedGrids;

// ---- the reference ---------------------------------------------------------

struct Hits {
    int16_t xLine = -1;    // xzHitX
    int32_t xCross = -1;   // xzHitY
    int16_t yLine = -1;    // yzHitY
    int32_t yCross = -1;   // yzHitX
    bool operator==(const Hits&) const = default;
};

// The 32-bit result of a sum or product formed in 64 bits, as the 32-bit
// registers keep it; the tables of tables.dat never overflow here.
int32_t Low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// The walk across the lines x = 0, 64, ..., 4096.
uint8_t WalkX(int x, int y, int a, Hits* hits) {
    int lineX = x & ~63;
    int32_t inc = tanStepTable[a];
    int stepX;
    if (a >= 360 && a <= 1080) {   // toward -x: the first line is at or behind x
        stepX = -64;
        inc = -inc;
    } else {                       // toward +x: strictly ahead
        lineX += 64;
        stepX = 64;
    }
    int32_t yy = Low32((int64_t{y} << 16) + int64_t{static_cast<int16_t>(lineX - x)} * tanTable[a]);
    for (;;) {
        if (lineX < 0 || lineX > 4096) return 0;
        if (yy < 0 || yy > 0x10000000) return 0;
        const uint8_t cell = xzWalls[((yy >> 16) & ~63) + lineX / 64];
        if (cell != 0) {
            hits->xLine = static_cast<int16_t>(lineX);
            hits->xCross = yy;
            return cell;
        }
        lineX += stepX;
        yy = Low32(int64_t{yy} + inc);
    }
}

// The walk across the lines y = 0, 64, ..., 4096.
uint8_t WalkY(int x, int y, int a, Hits* hits) {
    int lineY = y & ~63;
    int32_t inc = cotStepTable[a];
    int stepY;
    if (a >= 720) {
        stepY = -64;
        inc = -inc;
    } else {
        lineY += 64;
        stepY = 64;
    }
    int32_t xx = Low32((int64_t{x} << 16) + int64_t{static_cast<int16_t>(lineY - y)} * cotTable[a]);
    for (;;) {
        if (lineY < 0 || lineY > 4096) return 0;
        if (xx < 0 || xx > 0x10000000) return 0;
        const uint8_t cell = yzWalls[lineY + (xx >> 22)];
        if (cell != 0) {
            hits->yLine = static_cast<int16_t>(lineY);
            hits->yCross = xx;
            return cell;
        }
        lineY += stepY;
        xx = Low32(int64_t{xx} + inc);
    }
}

struct View {
    ColumnRecord records[240];
    int16_t farthest = 0;
    Hits hits;
};

// Column by column: both walks (less the one that an axis angle skips),
// the nearer hit (the x-line hit on a tie), the perpendicular distance
// rounded and clamped.  A column that meets no wall is { 0, 0, 2047 }.
View ReferenceView(int px, int py, int angle, Hits hits) {
    View v;
    int a = angle - 120;
    if (a < 0) a += 1440;
    int farthest = v.farthest;
    for (int c = 0; c < 240; ++c) {
        geo_test::WallHit x, y;
        const bool walkX = a != 360 && a != 1080, walkY = a != 0 && a != 720;
        if (walkX) {
            x.cell = WalkX(px, py, a, &hits);
            x.line = hits.xLine;
            x.cross = hits.xCross;
        }
        if (walkY) {
            y.cell = WalkY(px, py, a, &hits);
            y.line = hits.yLine;
            y.cross = hits.yCross;
        }
        v.records[c] = geo_test::PlainRecord(c, a, px, py, walkX ? &x : nullptr, walkY ? &y : nullptr, &farthest);
        if (++a == 1440) a = 0;
    }
    v.farthest = static_cast<int16_t>(farthest);
    v.hits = hits;
    return v;
}

// ---- poses -----------------------------------------------------------------

// A coordinate: often exactly on a grid line or one unit either side of
// one, otherwise anywhere in the world.
int Coordinate(std::mt19937& rng) {
    const int line = 64 * static_cast<int>(rng() % 65);
    switch (rng() % 4) {
    case 0: return line == 4096 ? 4095 : line;
    case 1: return line == 0 ? 0 : line - 1;
    case 2: return line == 4096 ? 4095 : line + 1;
    default: return static_cast<int>(rng() % 4096);
    }
}

// An angle: often an axis, a diagonal or one unit from one, else any.
int Direction(std::mt19937& rng) {
    const int eighth = 180 * static_cast<int>(rng() % 8);
    switch (rng() % 3) {
    case 0: return (eighth + 1440 + static_cast<int>(rng() % 3) - 1) % 1440;
    default: return static_cast<int>(rng() % 1440);
    }
}

class ExactCast : public ::testing::Test {
protected:
    static void SetUpTestSuite() { geo_test::LoadBuildTables(); }
    static void TearDownTestSuite() {
        wallScale = 10000;
        BuildScaleTables();
    }

    // `poses` seeded poses at each scale from 1000 to 20000, each cast by
    // CastView and by the reference; returns the columns compared.
    static int CompareViews(uint32_t seed, int poses) {
        std::mt19937 rng(seed);
        int columns = 0;
        for (int16_t scale = 1000; scale <= 20000; scale = static_cast<int16_t>(scale + 1000)) {
            wallScale = scale;
            BuildScaleTables();
            for (int i = 0; i < poses; ++i) {
                playerX = static_cast<WorldCoord>(Coordinate(rng));
                playerY = static_cast<WorldCoord>(Coordinate(rng));
                playerAngle = static_cast<Angle>(Direction(rng));
                const Hits before{static_cast<int16_t>(rng() % 4096), static_cast<int32_t>(rng()),
                                  static_cast<int16_t>(rng() % 4096), static_cast<int32_t>(rng())};
                xzHitX = before.xLine;
                xzHitY = before.xCross;
                yzHitY = before.yLine;
                yzHitX = before.yCross;
                CastView();
                const View want = ReferenceView(playerX, playerY, playerAngle, before);
                SCOPED_TRACE(testing::Message() << "scale " << scale << ", pose (" << playerX << ", " << playerY
                                                << ", " << playerAngle << ")");
                for (int c = 0; c < 240; ++c, ++columns) {
                    const ColumnRecord& got = columnRecords[c];
                    const ColumnRecord& w = want.records[c];
                    if (got.bitmap != w.bitmap || got.textureColumn != w.textureColumn || got.distance != w.distance) {
                        ADD_FAILURE() << "column " << c << ": {" << got.bitmap << ", " << got.textureColumn << ", "
                                      << got.distance << "}, the plain cast gives {" << w.bitmap << ", "
                                      << w.textureColumn << ", " << w.distance << "}";
                        return columns;
                    }
                }
                EXPECT_EQ(maxDistance, want.farthest);
                const Hits got{xzHitX, xzHitY, yzHitY, yzHitX};
                EXPECT_TRUE(got == want.hits) << "hits x " << got.xLine << "/" << got.xCross << " y " << got.yLine
                                              << "/" << got.yCross << ", the plain cast leaves x " << want.hits.xLine
                                              << "/" << want.hits.xCross << " y " << want.hits.yLine << "/"
                                              << want.hits.yCross;
                if (HasFailure()) return columns;
            }
        }
        return columns;
    }
};

TEST_F(ExactCast, DefaultMazeAtEveryScale) {
    ASSERT_TRUE(test_support::FileExists(std::string(MAZEWALK_DATA_DIR) + "/world.map"));
    LoadWorldMap((std::string(MAZEWALK_DATA_DIR) + "/world.map").c_str());
    const int columns = CompareViews(1, 200);
    std::free(xzWalls);
    std::free(yzWalls);
    xzWalls = yzWalls = nullptr;
    EXPECT_EQ(columns, 20 * 200 * 240);
}

TEST_F(ExactCast, OpenMapOfEveryWallValueAtEveryScale) {
    // Scattered walls of every value 1..16 and no border: rays also leave
    // the world, through the grids' guard bytes.
    GuardedGrids grids;
    std::mt19937 rng(7);
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c)
            if (rng() % 10 == 0) grids.Wall(c, r, static_cast<uint8_t>(1 + rng() % 16));
    const int columns = CompareViews(2, 100);
    EXPECT_EQ(columns, 20 * 100 * 240);
}

// ---- every wall value drawn ------------------------------------------------

TEST(EveryWallValue, CastAndDrawnAsItsOwnPicture) {
    viewer_test::SetUpViewer();
    // Wall picture n is all colour 16 + n.
    viewer_test::MakeWalls([](int n, int, int) { return static_cast<uint8_t>(16 + n); });
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        // A room whose walls all hold the value n, seen from its middle.
        viewer_test::Cells cells(false);
        for (int i = 0; i < 64; ++i)
            for (int j = 0; j < 64; ++j)
                if (i < 30 || i > 33 || j < 30 || j > 33) cells.Set(i, j, static_cast<uint8_t>(n));
        viewer_test::LoadCells(cells);
        playerX = playerY = 32 * 64;
        playerAngle = static_cast<Angle>(90 * n);
        RenderView();
        for (int c = 0; c < 240; ++c) {
            ASSERT_EQ(columnRecords[c].bitmap, n) << "column " << c;
            // The middle row of every column shows the wall.
            ASSERT_EQ(ScreenBuffer[240 * 60 + c], 16 + n) << "column " << c;
            ASSERT_EQ(videoMemory[320 * 100 + 20 + c], 16 + n) << "column " << c;
        }
    }
}

} // namespace
