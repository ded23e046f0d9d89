// The world map: reading world.map and the wall grids built from it, and the
// fatal ends of the loader (a value that names no bitmap, a missing file).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "tests/geometry_support.h"

namespace {

class WorldMap : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = scratch_.path();
        ASSERT_FALSE(dir_.empty());
        path_ = dir_ + "/world.map";
    }
    void TearDown() override { FreeGrids(); }
    static void FreeGrids() {
        std::free(xzWalls);
        std::free(yzWalls);
        xzWalls = nullptr;
        yzWalls = nullptr;
    }
    void Load(const std::string& text) {
        FreeGrids();
        geo_test::WriteFile(path_, text);
        LoadWorldMap(path_.c_str());
        ASSERT_NE(xzWalls, nullptr);
        ASSERT_NE(yzWalls, nullptr);
    }
    // The map text of a grid of cells, 64 numbers to a line.
    static std::string MapText(const std::vector<uint8_t>& cells, const char* separator = " ",
                               const char* lineEnd = "\n") {
        std::string text;
        char number[8];
        for (int i = 0; i < 4096; ++i) {
            std::snprintf(number, sizeof number, "%x", cells[i]);
            text += number;
            text += (i % 64 == 63) ? lineEnd : separator;
        }
        return text;
    }
    static std::vector<uint8_t> Cells(std::initializer_list<std::array<int, 3>> walls) {
        std::vector<uint8_t> cells(4096, 0);
        for (const auto& w : walls) cells[64 * w[1] + w[0]] = static_cast<uint8_t>(w[2]);
        return cells;
    }
    // Cell c of row 0 as read: only that cell writes yzWalls[c].
    static int RowZero(int c) { return yzWalls[c]; }
    static int NonZero(const uint8_t* grid) {
        int n = 0;
        for (int i = 0; i < kWallGridBytes; ++i) n += grid[i] != 0;
        return n;
    }

    geo_test::ScratchDir scratch_;
    std::string dir_;
    std::string path_;
};

// ---- building the grids -----------------------------------------------------

TEST_F(WorldMap, WallCellMarksItsFourSidesAndNothingElse) {
    Load(MapText(Cells({{5, 7, 3}})));
    EXPECT_EQ(mapWidth, 64);
    EXPECT_EQ(mapHeight, 64);
    EXPECT_EQ(xzWalls[453], 3);   // x = 320, row 7
    EXPECT_EQ(xzWalls[454], 3);   // x = 384, row 7
    EXPECT_EQ(yzWalls[453], 3);   // y = 448, column 5
    EXPECT_EQ(yzWalls[517], 3);   // y = 512, column 5
    EXPECT_EQ(NonZero(xzWalls), 2);
    EXPECT_EQ(NonZero(yzWalls), 2);
}

TEST_F(WorldMap, LaterCellsWinSharedLines) {
    struct Case {
        const char* what;
        std::vector<uint8_t> cells;
        bool xz;
        int index;
        int value;
    };
    const Case cases[] = {
        {"neighbours along x", Cells({{5, 7, 3}, {6, 7, 4}}), true, 454, 4},
        {"neighbours along y", Cells({{5, 7, 3}, {5, 8, 4}}), false, 517, 4},
        // Row stride 64: the line x = 4096 of row 10 is the line x = 0 of row 11.
        {"stride-64 entry, (0, 11) open", Cells({{63, 10, 2}}), true, 704, 2},
        {"stride-64 entry, (0, 11) a wall", Cells({{63, 10, 2}, {0, 11, 5}}), true, 704, 5},
        {"bottom edge", Cells({{63, 63, 6}}), false, 4095 + 64, 6},
    };
    for (const Case& c : cases) {
        Load(MapText(c.cells));
        EXPECT_EQ((c.xz ? xzWalls : yzWalls)[c.index], c.value) << c.what;
    }
}

TEST_F(WorldMap, LayoutOfTheNumbersDoesNotMatter) {
    std::vector<uint8_t> cells(4096);
    for (int i = 0; i < 4096; ++i) cells[i] = static_cast<uint8_t>((i * 7 + i / 64) % 3 == 0 ? i % 17 : 0);
    Load(MapText(cells));
    const std::vector<uint8_t> xz(xzWalls, xzWalls + kWallGridBytes);
    const std::vector<uint8_t> yz(yzWalls, yzWalls + kWallGridBytes);
    for (const auto& [separator, lineEnd] :
         {std::pair{"\n", "\n"}, std::pair{" ", " "}, std::pair{"\t \r\n", "\r\n\r\n"}}) {
        Load(MapText(cells, separator, lineEnd));
        EXPECT_EQ(std::vector<uint8_t>(xzWalls, xzWalls + kWallGridBytes), xz);
        EXPECT_EQ(std::vector<uint8_t>(yzWalls, yzWalls + kWallGridBytes), yz);
    }
}

// ---- reading the numbers ----------------------------------------------------

TEST_F(WorldMap, ReadsEachNumberAsTheHexConversionDoes) {
    struct Case {
        const char* text;
        std::vector<int> row0;   // the first cells of row 0; the rest stay 0
    };
    const Case cases[] = {
        {"1 2 3", {1, 2, 3}},
        {"a B f 10 F", {10, 11, 15, 16, 15}},
        {"0x3 0X4 0xa 0x00000010", {3, 4, 10, 16}},
        {"+2 -0 +0x5", {2, 0, 5}},
        {"101 210 0000000000007", {1, 16, 7}},          // the low 8 bits
        {"  \t\n\r\f\v 9\n\n\n8", {9, 8}},
        {"1,2", {1}},                                   // "," stops the reading
        {"5 0x 6", {5}},                                // "0x" needs a digit
        {"5 0xg 6", {5}},
        {"7 - 8", {7}},                                 // so does a sign
        {"1 2zz 3", {1, 2}},                            // "2" read, "zz" stops
    };
    for (const Case& c : cases) {
        Load(c.text);
        for (int i = 0; i < 64; ++i) {
            const int want = i < static_cast<int>(c.row0.size()) ? c.row0[i] : 0;
            ASSERT_EQ(RowZero(i), want) << '"' << c.text << "\" cell " << i;
        }
        // Nothing beyond them: each wall of row 0 marks two entries of yzWalls.
        int walls = 0;
        for (const int v : c.row0) walls += v != 0;
        EXPECT_EQ(NonZero(yzWalls), 2 * walls) << c.text;
    }
}

TEST_F(WorldMap, ReadingStopsAtTheFirstTokenThatIsNotHex) {
    std::string text;
    for (int i = 0; i < 69; ++i) text += "1 ";
    text += "zz";
    for (int i = 0; i < 200; ++i) text += " 1";
    Load(text);
    // Cells 0..68 are walls: row 0 and cells 0..4 of row 1.  The line y = 128
    // below row 1 is written by row 1's cells (row 2 is open).
    for (int c = 0; c < 64; ++c) {
        EXPECT_EQ(RowZero(c), 1) << c;
        EXPECT_EQ(yzWalls[128 + c], c < 5 ? 1 : 0) << c;
    }
    EXPECT_EQ(NonZero(yzWalls), 64 + 64 + 5);
}

TEST_F(WorldMap, HundredNumbersFillRowZeroAndPartOfRowOne) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "2\n";
    Load(text);
    for (int c = 0; c < 64; ++c) EXPECT_EQ(yzWalls[128 + c], c < 36 ? 2 : 0) << c;
    EXPECT_EQ(NonZero(yzWalls), 64 + 64 + 36);
}

TEST_F(WorldMap, EmptyFileGivesAWorldWithoutWalls) {
    Load("");
    EXPECT_EQ(NonZero(xzWalls), 0);
    EXPECT_EQ(NonZero(yzWalls), 0);
}

// ---- fatal ends ---------------------------------------------------------------

TEST_F(WorldMap, RefusesAValueThatNamesNoBitmap) {
    struct Case {
        const char* token;
        const char* shown;
    };
    const Case cases[] = {{"11", "11"}, {"40", "40"}, {"ff", "ff"}, {"111", "111"}, {"-1", "ffffffff"}};
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < 64 * 2 + 5; ++i) text += "1 ";   // up to cell (5, 2)
        text += c.token;
        text += " zz";
        geo_test::WriteFile(path_, text);
        const geo_test::ChildResult r = geo_test::RunInChild([&] { LoadWorldMap(path_.c_str()); });
        EXPECT_EQ(r.status, 1) << c.token;
        EXPECT_EQ(r.out, "\nMap error: value " + std::string(c.shown) + " at column 5, row 2 file " +
                             path_ + "\n")
            << c.token;
        EXPECT_EQ(r.err, "") << c.token;
    }
}

TEST_F(WorldMap, MissingFileFailsItsAssertion) {
    const geo_test::ChildResult r =
        geo_test::RunInChild([&] { LoadWorldMap((dir_ + "/no-such.map").c_str()); });
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("Assertion failed: f!=NULL, file INIT, line 154\n", 0), 0u) << r.err;
}

} // namespace
