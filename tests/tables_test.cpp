// The trigonometric tables (the file the build writes, the loader and its
// refusals, SetViewAngle) and the projection tables.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "mazewalk/mazewalk.h"
#include "mazewalk/tables.h"
#include "tests/geometry_support.h"

namespace {

using geo_test::FreeTrigTables;
using geo_test::LoadBuildTables;
using geo_test::ScopedCwd;

// ---- tables.dat as the build writes it --------------------------------------

// round(f(a) * scale), halves away from zero, computed directly in long
// double; 0 where f has no finite value.
int64_t Expected(long double value, long double scale) {
    return std::llround(value * scale);
}

// 720 quarter degrees make half a turn, so index 360 is a right angle and a full turn is 1440
// steps.
long double Rad(int quarterDegrees) {
    return quarterDegrees * 3.14159265358979323846264338327950288L / 720.0L;
}

TEST(TrigTables, BuildFileHoldsEveryFunctionRoundedAtItsScale) {
    LoadBuildTables();
    ASSERT_NE(sinTable, nullptr);
    // The sine table stores one quarter wave with both ends, 0 to 90 degrees, hence 361 entries
    // rather than 360.
    for (int k = 0; k <= 360; ++k)
        EXPECT_EQ(sinTable[k], Expected(std::sin(Rad(k)), 65536)) << "sin " << k;
    // Column c looks c - 120 quarter degrees off the view's centre: column 0 is -30 degrees,
    // column 120 is 0 (cosine 1, stored as 1048576) and column 239 is +29.75.
    for (int c = 0; c < 240; ++c)
        EXPECT_EQ(fishEyeTable[c], Expected(std::cos(Rad(c - 120)), 1048576)) << "fishEye " << c;
    for (int a = 0; a < kAngles; ++a) {
        const long double s = std::sin(Rad(a));
        const long double co = std::cos(Rad(a));
        // The poles are picked by index, not by testing for zero: Rad(360) is only a rounded right
        // angle, so its computed cosine need not be exactly 0 and the quotient could come out huge
        // instead of infinite.
        const bool noCos = a == 360 || a == 1080;
        const bool noSin = a == 0 || a == 720;
        EXPECT_EQ(tanTable[a], noCos ? 0 : Expected(s / co, 65536)) << "tan " << a;
        EXPECT_EQ(secTable[a], noCos ? 0 : Expected(1 / co, 16384)) << "sec " << a;
        EXPECT_EQ(cotTable[a], noSin ? 0 : Expected(co / s, 65536)) << "cot " << a;
        EXPECT_EQ(cscTable[a], noSin ? 0 : Expected(1 / s, 16384)) << "csc " << a;
    }
    // The landmarks that the renderer's ranges rest on.
    EXPECT_EQ(fishEyeTable[0], 908093);
    EXPECT_EQ(fishEyeTable[120], 1048576);
    EXPECT_EQ(sinTable[360], 65536);
    EXPECT_EQ(tanTable[359], 15019650);
    EXPECT_EQ(secTable[359], 3754948);
}

TEST(TrigTables, StepTablesAreSixtyFourTimesTheirTables) {
    LoadBuildTables();
    for (int a = 0; a < kAngles; ++a) {
        // Widened before multiplying, so that the expected product cannot wrap and hide an
        // overflowed step. The real entries fit in 32 bits: the largest tangent, 15019650, gives
        // 961257600.
        EXPECT_EQ(int64_t{tanStepTable[a]}, int64_t{tanTable[a]} * 64) << a;
        EXPECT_EQ(int64_t{cotStepTable[a]}, int64_t{cotTable[a]} * 64) << a;
    }
}

// ---- the loader on files of its own -----------------------------------------

class TablesFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The tables are globals that an earlier test may have filled; the missing-file test needs
        // them null to see which ones the loader allocated.
        FreeTrigTables();
        dir_ = scratch_.path();
        ASSERT_FALSE(dir_.empty());
    }
    // Keeps the pattern values, which are no real sines or tangents, from staying in the global
    // tables for a later test.
    void TearDown() override { FreeTrigTables(); }
    // LoadTrigTables takes no path, so the bytes are written as tables.dat in the scratch
    // directory, which is the working directory during the call. The check on entering it is an
    // EXPECT because ASSERT macros cannot be used in a function that returns a value.
    int16_t LoadFrom(const std::string& bytes) {
        geo_test::WriteFile(dir_ + "/tables.dat", bytes);
        ScopedCwd cwd(dir_);
        EXPECT_TRUE(cwd.entered());
        return LoadTrigTables();
    }
    geo_test::ScratchDir scratch_;
    std::string dir_;
};

// A distinct value for entry i of block b (sin, fishEye, tan, cot, sec, csc),
// negative for odd i, with four different bytes so that a wrong byte order
// or a wrong block shows.
int32_t Pattern(int block, int i) {
    // Blocks lie 0x100000 apart, while the largest index, 1439, adds only 0x5A49F, so no two
    // blocks share a magnitude. Pattern(2, 3) is 0x01020304 + 0x200000 + 0x303 = 0x01220607,
    // negated because 3 is odd.
    const int32_t v = 0x01020304 + block * 0x00100000 + i * 0x101;
    return (i & 1) ? -v : v;
}

std::string PatternFile() {
    std::string bytes;
    const int sizes[6] = {361, 240, 1440, 1440, 1440, 1440};
    for (int b = 0; b < 6; ++b)
        for (int i = 0; i < sizes[b]; ++i) {
            // Taken as unsigned so that negative entries are split into their two's complement
            // bytes, lowest first.
            const uint32_t v = static_cast<uint32_t>(Pattern(b, i));
            for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
        }
    return bytes;
}

TEST_F(TablesFile, ReadsSixBlocksInOrderAsLittleEndianIntegers) {
    const std::string bytes = PatternFile();
    // 361 + 240 + 4 * 1440 = 6361 entries of 4 bytes each.
    ASSERT_EQ(bytes.size(), 25444u);
    ASSERT_EQ(LoadFrom(bytes), 1);
    for (int k = 0; k <= 360; ++k) ASSERT_EQ(sinTable[k], Pattern(0, k)) << k;
    for (int c = 0; c < 240; ++c) ASSERT_EQ(fishEyeTable[c], Pattern(1, c)) << c;
    for (int a = 0; a < kAngles; ++a) {
        ASSERT_EQ(tanTable[a], Pattern(2, a)) << a;
        ASSERT_EQ(cotTable[a], Pattern(3, a)) << a;
        ASSERT_EQ(secTable[a], Pattern(4, a)) << a;
        ASSERT_EQ(cscTable[a], Pattern(5, a)) << a;
        // A 32-bit shift: the high bits of these entries are shifted out.
        ASSERT_EQ(tanStepTable[a], static_cast<int32_t>(static_cast<uint32_t>(Pattern(2, a)) << 6)) << a;
        ASSERT_EQ(cotStepTable[a], static_cast<int32_t>(static_cast<uint32_t>(Pattern(3, a)) << 6)) << a;
    }
}

TEST_F(TablesFile, RefusesAFileOfAnyOtherLength) {
    const std::string good = PatternFile();
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The cuts follow the block layout: sinTable fills bytes 0 to 1443 and cscTable starts at
    // 19684, so 1000 and 20000 fall inside them. 5760 bytes are one more block of 1440 entries.
    const Case cases[] = {
        {"empty", ""},
        {"ends inside sinTable", good.substr(0, 1000)},
        {"ends inside cscTable", good.substr(0, 20000)},
        {"one byte short", good.substr(0, 25443)},
        {"one byte long", good + "x"},
        {"a table too many", good + good.substr(0, 5760)},
    };
    for (const Case& c : cases) {
        // A failed load can leave a table allocated, as the missing-file test shows, so each case
        // starts from freed tables.
        FreeTrigTables();
        EXPECT_EQ(LoadFrom(c.bytes), 0) << c.what;
    }
}

// A non-null sinTable is therefore no sign of a successful load; only the return value tells.
TEST_F(TablesFile, MissingFileFailsAfterAllocatingOnlySinTable) {
    ScopedCwd cwd(dir_);
    ASSERT_TRUE(cwd.entered());
    EXPECT_EQ(LoadTrigTables(), 0);
    EXPECT_NE(sinTable, nullptr);
    EXPECT_EQ(tanTable, nullptr);
    EXPECT_EQ(fishEyeTable, nullptr);
}

// ---- SetViewAngle -------------------------------------------------------------

TEST(ViewAngle, QuadrantEdgesReadTheQuarterWave) {
    LoadBuildTables();
    const int32_t* S = sinTable;
    struct Case {
        Angle a;
        int32_t sin;
        int32_t cos;
    };
    // Each case sits on a quadrant edge or one step past it, where the folding changes direction
    // or sign. For 361 the sine runs back down the table, S[720 - 361] = S[359], and the cosine is
    // -S[361 - 360] = -S[1].
    const Case cases[] = {
        {0, S[0], S[360]},       {360, S[360], S[0]},    {361, S[359], -S[1]},
        {720, S[0], -S[360]},    {721, -S[1], -S[359]},  {1080, -S[360], -S[0]},
        {1081, -S[359], S[1]},   {1439, -S[1], S[359]},
    };
    for (const Case& c : cases) {
        SetViewAngle(c.a);
        EXPECT_EQ(viewSin, c.sin) << c.a;
        EXPECT_EQ(viewCos, c.cos) << c.a;
    }
    SetViewAngle(0);
    EXPECT_EQ(viewSin, 0);
    EXPECT_EQ(viewCos, 65536);
}

TEST(ViewAngle, EveryAngleGivesItsSineAndCosine) {
    LoadBuildTables();
    for (int a = 0; a < kAngles; ++a) {
        SetViewAngle(static_cast<Angle>(a));
        // Half a unit is the most that a single rounding to the nearest integer can be off, so a
        // truncated value would fail at some angles.
        EXPECT_LE(std::fabs(viewSin - 65536.0 * std::sin(static_cast<double>(Rad(a)))), 0.5) << a;
        EXPECT_LE(std::fabs(viewCos - 65536.0 * std::cos(static_cast<double>(Rad(a)))), 0.5) << a;
    }
}

// ---- projection tables --------------------------------------------------------

class ScaleTables : public ::testing::Test {
protected:
    // wallScale is a global that these tests change; it is put back so that later tests do not
    // build from a leftover scale.
    void TearDown() override { wallScale = 10000; }
};

TEST_F(ScaleTables, WorkedExamples) {
    struct Case {
        int16_t scale;
        int d;
        int16_t height;
        int32_t step;
    };
    // The heights match scale / d cut to a whole number, lowered to even and capped at 1024; the
    // steps match 64 * 65536 / height, cut. For 20000 and 21, 952.38 gives 952, and 4194304 / 952
    // gives 4405. For 1000 and 501, 1.99 becomes 1, then 0.
    const Case cases[] = {
        {10000, 0, 0, 0},          {10000, 10, 1000, 4194},   {10000, 96, 104, 40329},
        {10000, 100, 100, 41943},  {10000, 2047, 4, 1048576}, {20000, 20, 1000, 4194},
        {20000, 21, 952, 4405},
        // Taller than the 1024 stored rows: the step of 1024.
        {20000, 19, 1024, 4096},   {20000, 10, 1024, 4096},
        {5000, 2047, 2, 2097152},
        // Too far to show: height 0 and step 0.
        {1000, 500, 2, 2097152},   {1000, 501, 0, 0},         {4000, 2001, 0, 0},
    };
    for (const Case& c : cases) {
        wallScale = c.scale;
        BuildScaleTables();
        EXPECT_EQ(heightTable[c.d], c.height) << "scale " << c.scale << " d " << c.d;
        EXPECT_EQ(texStepTable[c.d], c.step) << "scale " << c.scale << " d " << c.d;
    }
}

TEST_F(ScaleTables, EveryScaleGivesEvenHeightsThatStayInsideTheBitmap) {
    // The sum is computed as int and cast back; the value that ends the loop, 21000, still fits in
    // 16 bits.
    for (int16_t scale = 1000; scale <= 20000; scale = static_cast<int16_t>(scale + 1000)) {
        wallScale = scale;
        BuildScaleTables();
        // Distance 0 is left out: its height is 0 at scale 10000, which would fail the check for
        // visible walls below.
        for (int d = 1; d < kDistances; ++d) {
            const int h = heightTable[d];
            // With the step cut downwards, step * (h - 1) stays below 64 * 65536. For height 104,
            // 40329 * 103 = 4153887, which shifts down to texel 63.
            const int64_t step = texStepTable[d];
            ASSERT_TRUE(h >= 0 && h <= 1024 && h % 2 == 0) << "scale " << scale << " d " << d << " h " << h;
            ASSERT_EQ(h == 0, step == 0) << "scale " << scale << " d " << d;
            // The last row of a column still shows a texel of the bitmap.
            ASSERT_LT(step * (h - 1) >> 16, 64) << "scale " << scale << " d " << d;
            // From 5000 up, even distance 2047 leaves a quotient of at least 2, so no wall
            // vanishes; at 4000, distance 2001 already gives 0.
            if (scale >= 5000) {
                ASSERT_GT(h, 0) << "scale " << scale << " d " << d;
            }
        }
    }
}

TEST_F(ScaleTables, RowOffsetsStepByOneViewRow) {
    BuildScaleTables();
    for (int k = 0; k < 200; ++k) ASSERT_EQ(rowOffsetTable[k], 240 * k) << k;
    EXPECT_EQ(rowOffsetTable[119], 28560);
    // This offset is beyond 32767, so entries held as signed 16-bit numbers would fail here.
    EXPECT_EQ(rowOffsetTable[199], 47760);
}

} // namespace
