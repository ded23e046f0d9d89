// Ray casting: the two grid walks and the 240 column records of a view, over
// wall grids built by hand (with guard bytes around them, so that a read
// outside a grid shows up as a wall of value 0xEE).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "mazewalk/mazewalk.h"
#include "mazewalk/raycast.h"
#include "tests/geometry_support.h"

namespace {

using geo_test::GuardedGrids;

constexpr double kPi = 3.14159265358979323846;

struct Pose {
    WorldCoord x, y;
    Angle a;
};

class RayCast : public ::testing::Test {
protected:
    static void SetUpTestSuite() { geo_test::LoadBuildTables(); }
    static void TearDownTestSuite() { geo_test::FreeTrigTables(); }

    static void View(WorldCoord x, WorldCoord y, Angle a) {
        playerX = x;
        playerY = y;
        playerAngle = a;
        CastView();
    }
    GuardedGrids grids;
};

void ExpectRecord(int c, int16_t bitmap, int16_t tex, int16_t distance) {
    const ColumnRecord& r = columnRecords[c];
    EXPECT_EQ(r.bitmap, bitmap) << "column " << c;
    EXPECT_EQ(r.textureColumn, tex) << "column " << c;
    EXPECT_EQ(r.distance, distance) << "column " << c;
}

// ---- worked examples --------------------------------------------------------

TEST_F(RayCast, WallAheadAlongX) {
    grids.Border(1).Wall(3, 1, 5);
    ASSERT_EQ(CastXWalls(96, 96, 0), 5);
    EXPECT_EQ(xzHitX, 192);
    EXPECT_EQ(xzHitY, 96 << 16);
    View(96, 96, 0);
    ExpectRecord(120, 5, 32, 96);
}

TEST_F(RayCast, WallAheadAlongYIsFlipped) {
    grids.Border(1).Wall(1, 3, 7);
    ASSERT_EQ(CastYWalls(96, 96, 360), 7);
    EXPECT_EQ(yzHitY, 192);
    EXPECT_EQ(yzHitX, 96 << 16);
    View(96, 96, 360);
    ExpectRecord(120, 7, 31, 96);
}

TEST_F(RayCast, CornerTieKeepsTheXLineHit) {
    // The 45-degree ray from (96, 96) passes exactly through the corner
    // (128, 128): cell (1, 2) puts a wall of 3 on the x-line there, cell
    // (2, 1) one of 4 on the y-line, both 45 units along the ray.
    grids.Border(1).Wall(1, 2, 3).Wall(2, 1, 4);
    ASSERT_EQ(CastXWalls(96, 96, 180), 3);
    ASSERT_EQ(xzHitX, 128);
    ASSERT_EQ(CastYWalls(96, 96, 180), 4);
    ASSERT_EQ(yzHitY, 128);
    View(96, 96, 180);
    ExpectRecord(120, 3, 0, 45);
}

TEST_F(RayCast, CloseAndFarWallsAreClampedToTenAnd2047) {
    struct Wall {
        int c, r;
        uint8_t v;
    };
    struct Case {
        const char* what;
        WorldCoord x, y;
        Angle a;
        std::vector<Wall> walls;
        ColumnRecord record;
    };
    const Case cases[] = {
        // The face x = 128 of wall cell (1, 1), seen toward -x: the texture
        // is flipped.
        {"5 units away", 133, 96, 720, {{1, 1, 2}}, {2, 31, 10}},
        // Standing on that line: it is the first line visited, dist 0.
        {"on the line", 128, 96, 720, {{1, 1, 2}}, {2, 32, 10}},
        // Toward -y the first line is the one at or behind the player, never
        // the line just behind: the wall of (1, 3) at y = 192 is not seen.
        {"toward -y, wall behind", 96, 191, 1080, {{1, 1, 2}, {1, 3, 4}}, {2, 32, 63}},
        {"toward -x, wall behind", 191, 96, 720, {{1, 1, 2}, {3, 1, 4}}, {2, 31, 63}},
        // The east wall of the room, 3936 units away.
        {"across the world", 96, 96, 0, {}, {1, 32, 2047}},
    };
    for (const Case& c : cases) {
        GuardedGrids g;
        g.Border(1);
        for (const Wall& w : c.walls) g.Wall(w.c, w.r, w.v);
        View(c.x, c.y, c.a);
        SCOPED_TRACE(c.what);
        ExpectRecord(120, c.record.bitmap, c.record.textureColumn, c.record.distance);
    }
}

// ---- the whole view against the geometry of a room --------------------------

// The first wall of the walled border as plain geometry sees it: the ray from
// (x, y) along `angle` ends at the inner faces x = 64 or 4032, y = 64 or 4032.
struct Expected {
    double distance;   // perpendicular, unclamped
    double tex;        // texture column, fractional
    bool nearCorner;   // the two faces are too close to tell apart
};

Expected RoomWall(double x, double y, int angle, int column) {
    const double rad = angle * kPi / 720.0;
    const double dx = std::cos(rad), dy = std::sin(rad);
    const double tx = std::fabs(dx) < 1e-12 ? 1e30 : ((dx > 0 ? 4032 : 64) - x) / dx;
    const double ty = std::fabs(dy) < 1e-12 ? 1e30 : ((dy > 0 ? 4032 : 64) - y) / dy;
    const double t = std::min(tx, ty);
    double tex;
    if (tx <= ty) {   // a face of constant x; its texture runs with y
        tex = std::fmod(y + t * dy, 64.0);
        if (dx < 0) tex = 63.999999 - tex;
    } else {          // a face of constant y; its texture runs with x
        tex = std::fmod(x + t * dx, 64.0);
        if (dy > 0) tex = 63.999999 - tex;
    }
    const double fishEye = std::cos((column - 120) * kPi / 720.0);
    return {t * fishEye, tex, std::fabs(tx - ty) < 4.0};
}

TEST_F(RayCast, ViewColumnsSpanSixtyDegreesLeftToRight) {
    grids.Border(1);
    // Column 0 casts along a - 120 and column 239 along a + 119, wrapped:
    // with a = 0 these are 1320 and 119.
    const Pose poses[] = {{96, 96, 0},      {2000, 3000, 100},  {3500, 700, 1400},
                          {1000, 1000, 719}, {3000, 2500, 1080}, {2048, 2048, 361},
                          {700, 3900, 900},  {3950, 3950, 1439}};
    for (const Pose& p : poses) {
        View(p.x, p.y, p.a);
        int16_t farthest = 0;
        for (const ColumnRecord& r : columnRecords) farthest = std::max(farthest, r.distance);
        EXPECT_EQ(maxDistance, farthest);
        for (int c = 0; c < 240; ++c) {
            const int angle = (p.a - 120 + c + 1440) % 1440;
            const Expected e = RoomWall(p.x, p.y, angle, c);
            const ColumnRecord& r = columnRecords[c];
            SCOPED_TRACE(testing::Message() << "pose (" << p.x << ", " << p.y << ", " << p.a
                                            << ") column " << c);
            ASSERT_EQ(r.bitmap, 1);
            const double d = std::clamp(e.distance, 10.0, 2047.0);
            ASSERT_NEAR(r.distance, d, 2.0);
            if (e.nearCorner) continue;
            const double off = std::fabs(r.textureColumn + 0.5 - e.tex);
            ASSERT_LE(std::min(off, 64.0 - off), 1.5) << "expected about " << e.tex;
        }
    }
}

TEST_F(RayCast, ViewLeavesTheHitsOfTheLastColumnsThatMetWalls) {
    struct Case {
        bool walled;   // a walled room: the last column hits on both families
        Pose pose;
    };
    // In the open map the last columns meet walls on one family of lines
    // only, or on none, so that the hits come from earlier columns.
    const Case cases[] = {{false, {2048, 2048, 0}}, {false, {2048, 2048, 20}},
                          {false, {1200, 600, 1300}}, {false, {2048, 2048, 700}},
                          {true, {2000, 1000, 100}},  {true, {3000, 3000, 1000}}};
    for (const Case& k : cases) {
        GuardedGrids g;
        g.Wall(40, 32, 9).Wall(20, 10, 4);
        if (k.walled) g.Border(1);
        const Pose& p = k.pose;
        // The hits as the two casts leave them, called column by column.
        xzHitX = yzHitY = -1;
        xzHitY = yzHitX = -1;
        for (int c = 0; c < 240; ++c) {
            const int a = (p.a - 120 + c + 1440) % 1440;
            if (a != 360 && a != 1080) CastXWalls(p.x, p.y, static_cast<Angle>(a));
            if (a != 0 && a != 720) CastYWalls(p.x, p.y, static_cast<Angle>(a));
        }
        const int16_t hitX = xzHitX, hitY = yzHitY;
        const int32_t crossY = xzHitY, crossX = yzHitX;
        xzHitX = yzHitY = -1;
        xzHitY = yzHitX = -1;
        View(p.x, p.y, p.a);
        SCOPED_TRACE(testing::Message() << "pose (" << p.x << ", " << p.y << ", " << p.a << ")");
        EXPECT_EQ(xzHitX, hitX);
        EXPECT_EQ(xzHitY, crossY);
        EXPECT_EQ(yzHitY, hitY);
        EXPECT_EQ(yzHitX, crossX);
    }
}

// ---- rays that leave the world ----------------------------------------------

TEST_F(RayCast, RayLeavingTheWorldGivesAnOpenColumnAndKeepsTheHits) {
    xzHitX = 1111;
    xzHitY = 2222;
    yzHitY = 3333;
    yzHitX = 4444;
    EXPECT_EQ(CastXWalls(96, 96, 0), 0);
    EXPECT_EQ(CastYWalls(96, 96, 1000), 0);
    EXPECT_EQ(xzHitX, 1111);
    EXPECT_EQ(xzHitY, 2222);
    EXPECT_EQ(yzHitY, 3333);
    EXPECT_EQ(yzHitX, 4444);

    columnRecords[7] = {5, 5, 5};
    View(2048, 2048, 0);
    for (int c = 0; c < 240; ++c) ExpectRecord(c, 0, 0, 2047);
    EXPECT_EQ(maxDistance, 2047);

    // One wall in view: its columns show it, the others stay open and
    // still count as the farthest.
    grids.Wall(40, 32, 9);
    View(2048, 2048, 0);
    EXPECT_EQ(columnRecords[120].bitmap, 9);
    EXPECT_LT(columnRecords[120].distance, 2047);
    ExpectRecord(0, 0, 0, 2047);
    EXPECT_EQ(maxDistance, 2047);

    // Leaving through the open east edge in row 10: the entry after the
    // shared one (x-line 1 of row 11, the west face of cell (1, 11)) is not
    // read as a further line of row 10.
    grids.Wall(1, 11, 6);
    EXPECT_EQ(CastXWalls(4000, 700, 0), 0);
}

TEST_F(RayCast, CrossingAtExactly4096ReadsTheLastGridEntries) {
    grids.Border(1);
    xzWalls[4160] = 9;   // x-line 64 of row 64, the largest index read
    yzWalls[4160] = 8;   // y-line 64 of column 64
    ASSERT_EQ(CastXWalls(4032, 4032, 180), 9);
    EXPECT_EQ(xzHitX, 4096);
    EXPECT_EQ(xzHitY, 0x10000000);
    ASSERT_EQ(CastYWalls(4032, 4032, 180), 8);
    EXPECT_EQ(yzHitY, 4096);
    EXPECT_EQ(yzHitX, 0x10000000);
}

// ---- the view against the plain cast ---------------------------------------

// Column c of the view cast as the plain algorithm does it: both walks in
// full (each unless the angle skips it), the nearer hit, a tie to the
// x-line, the products in 32 bits.
ColumnRecord PlainColumn(int c, int* farthest) {
    const int a = (playerAngle - 120 + c + 1440) % 1440;
    const Angle angle = static_cast<Angle>(a);
    geo_test::WallHit x, y;
    const bool walkX = a != 360 && a != 1080, walkY = a != 0 && a != 720;
    if (walkX) x = {CastXWalls(playerX, playerY, angle), xzHitX, xzHitY};
    if (walkY) y = {CastYWalls(playerX, playerY, angle), yzHitY, yzHitX};
    return geo_test::PlainRecord(c, a, playerX, playerY, walkX ? &x : nullptr, walkY ? &y : nullptr, farthest);
}

// The view's cast stops a column's second walk where its hit could no
// longer be the nearer, and runs the walks over counted lines: its records
// must be the plain cast's, column for column, over maps from open to
// crowded, from positions on lines, corners and in between, and with
// secant and cosecant tables of foreign values (scaled, of the wrong sign,
// too large for the products, zero), for which no shortcut may hold.
TEST_F(RayCast, ViewAgreesWithThePlainCastColumnByColumn) {
    std::vector<int32_t> sec(secTable, secTable + kAngles), csc(cscTable, cscTable + kAngles);
    uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    for (int tables = 0; tables < 2; ++tables) {
        if (tables == 1) {
            for (int a = 0; a < kAngles; ++a) {
                auto foreign = [&](int32_t v) -> int32_t {
                    switch (next() % 7) {
                    case 0: return v / 2;
                    case 1: return -v;
                    case 2: return v + (v >> 6);
                    case 3: return 1 << 24;
                    case 4: return 0;
                    default: return v;
                    }
                };
                secTable[a] = foreign(sec[a]);
                cscTable[a] = foreign(csc[a]);
            }
        }
        for (const int percent : {0, 3, 12, 35}) {
            GuardedGrids g;
            g.Border(1);
            for (int r = 1; r < 63; ++r)
                for (int c = 1; c < 63; ++c)
                    if (static_cast<int>(next() % 100) < percent) g.Wall(c, r, static_cast<uint8_t>(1 + next() % 16));
            for (int i = 0; i < 60; ++i) {
                const int snap = static_cast<int>(next() % 4);   // on a line, a corner, or anywhere
                int x = 64 + static_cast<int>(next() % 3968), y = 64 + static_cast<int>(next() % 3968);
                if (snap == 1 || snap == 3) x &= ~63;
                if (snap == 2 || snap == 3) y &= ~63;
                playerX = static_cast<WorldCoord>(x);
                playerY = static_cast<WorldCoord>(y);
                playerAngle = static_cast<Angle>(i < 8 ? (i * 180 + 120) % 1440 : next() % 1440);
                int farthest = 0;
                std::vector<ColumnRecord> plain;
                for (int c = 0; c < 240; ++c) plain.push_back(PlainColumn(c, &farthest));
                CastView();
                for (int c = 0; c < 240; ++c) {
                    const ColumnRecord& r = columnRecords[c];
                    ASSERT_TRUE(r.bitmap == plain[c].bitmap && r.textureColumn == plain[c].textureColumn &&
                                r.distance == plain[c].distance)
                        << "tables " << tables << ", walls " << percent << "%, pose (" << x << ", " << y << ", "
                        << playerAngle << "), column " << c << ": {" << r.bitmap << ", " << r.textureColumn
                        << ", " << r.distance << "} against {" << plain[c].bitmap << ", "
                        << plain[c].textureColumn << ", " << plain[c].distance << "}";
                }
                ASSERT_EQ(maxDistance, farthest);
            }
        }
    }
    std::copy(sec.begin(), sec.end(), secTable);
    std::copy(csc.begin(), csc.end(), cscTable);
}

TEST_F(RayCast, NoGridReadOutsideItsBytesFromAnyPosition) {
    const WorldCoord coords[] = {-32768, -5000, -64, -63, -1, 0,    1,    63,    64,
                                 2048,   4095,  4096, 4097, 4159, 4160, 4161, 9000, 32767};
    const Angle viewAngles[] = {0, 179, 361, 900, 1439};
    for (const bool walled : {false, true}) {
        GuardedGrids g;
        if (walled) g.Border(3).Wall(10, 10, 16);
        for (const WorldCoord x : coords)
            for (const WorldCoord y : coords) {
                for (int a = 0; a < kAngles; ++a) {
                    const Angle angle = static_cast<Angle>(a);
                    if (a != 360 && a != 1080) {
                        ASSERT_NE(CastXWalls(x, y, angle), GuardedGrids::kGuard) << x << "," << y << " @" << a;
                    }
                    if (a != 0 && a != 720) {
                        ASSERT_NE(CastYWalls(x, y, angle), GuardedGrids::kGuard) << x << "," << y << " @" << a;
                    }
                }
                for (const Angle a : viewAngles) {
                    View(x, y, a);
                    for (int c = 0; c < 240; ++c) {
                        const ColumnRecord& r = columnRecords[c];
                        ASSERT_TRUE(r.bitmap == 0 || r.bitmap == 3 || r.bitmap == 16)
                            << x << "," << y << " @" << a << " column " << c << " bitmap " << r.bitmap;
                        ASSERT_TRUE(r.textureColumn >= 0 && r.textureColumn < 64);
                        ASSERT_TRUE(r.distance >= 10 && r.distance <= 2047);
                    }
                }
            }
    }
}

} // namespace
