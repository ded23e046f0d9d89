// The whole viewer, run headless in data sets written here: the report,
// the view after walking, turning and rescaling, the keyboard's bytes, and
// every fatal start-up error.
//
// The test walls code their texels (64 + row, or 128 + column), so a pixel
// of the screenshot names the texel it shows.  The expected views are worked
// out here from the geometry: the perpendicular distance d of the wall in
// view column 120, its height (scale / d, made even, at most 1024), its
// texture step (4194304 / height) and the rows it covers.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/mazewalk_support.h"

namespace {

using mazewalk_test::Cells;
using mazewalk_test::DataSet;
using mazewalk_test::Outcome;
using mazewalk_test::RunMazewalk;
using mazewalk_test::Texels;

constexpr int kCentre = 120;   // the view column that looks along playerAngle

// Checks every row of view column c against a wall at perpendicular
// distance d: ceiling (0) above it, floor (8) below it, and in between the
// texels that the wall's scaling selects (row-coded walls), or texture
// column `texture` (column-coded walls).
void ExpectWallColumn(const Outcome& run, int c, int d, int scale, Texels texels, int texture = 0) {
    ASSERT_TRUE(run.screenshot) << run.err;
    int height = (scale / d) & ~1;
    const int step = 4194304 / (height > 1024 ? 1024 : height);
    if (height > 1024) height = 1024;
    const int top = (120 - height) / 2;
    for (int row = 0; row < 120; ++row) {
        const int i = row - top;   // row within the wall column
        int expected;
        if (i < 0) {
            expected = 0;
        } else if (i >= height) {
            expected = 8;
        } else if (texels == Texels::kRows) {
            expected = 64 + static_cast<int>((static_cast<int64_t>(i) * step) >> 16);
        } else {
            expected = 128 + texture;
        }
        ASSERT_EQ(run.View(c, row), expected)
            << "view column " << c << " row " << row << " (wall at distance " << d << ", height "
            << height << ")";
    }
}

std::string FramesLine(const Outcome& run) {
    std::smatch m;
    static const std::regex frames("Frames: (\\d+)\n");
    return std::regex_search(run.out, m, frames) ? m[1].str() : "?";
}

TEST(MazewalkRun, ReportsFramesTicksAndRateAndTheCredits) {
    DataSet data(Cells(), Texels::kRows);
    const Outcome run = RunMazewalk(data, "0 48\n10 C8 01 81\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    static const std::regex report(
        "Raycasting Performance\n"
        "----------------------\n"
        "Memory: [0-9]+k\n"
        "Frames: 10\n"
        " Ticks: [0-9]+\n"
        "Frame rate: [ 0-9]{3}[0-9]*\\.[0-9][0-9] f/s\n"
        "\n\nMazewalk: A raycasting demo for Bytequill\\.\n\n"
        "Written by: the Mazewalk developers\n"
        "            Project: \\[Mazewalk\\]\n");
    EXPECT_TRUE(std::regex_match(run.out, report)) << run.out;
    // The memory line gives the whole figure in KiB, which on this machine
    // is far beyond what 16 bits hold.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.out, m, std::regex("Memory: ([0-9]+)k")));
    EXPECT_GT(std::stoull(m[1].str()), 65535u);
}

TEST(MazewalkRun, ARunShorterThanATickStillReportsAFiniteRate) {
    DataSet data(Cells(), Texels::kRows);
    const Outcome run = RunMazewalk(data, "");   // Esc at frame 0: no pass runs
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(FramesLine(run), "0");
    EXPECT_TRUE(std::regex_search(run.out, std::regex("Frame rate: +[0-9]+\\.[0-9][0-9] f/s\n")))
        << run.out;
    EXPECT_EQ(run.out.find("inf"), std::string::npos);
    EXPECT_EQ(run.out.find("nan"), std::string::npos);
}

TEST(MazewalkRun, WithoutAScriptItPlaysItsOwnWalkAndEnds) {
    DataSet data(Cells(), Texels::kRows);
    const Outcome run = RunMazewalk(data, "", /*noScript=*/true);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_GT(std::stoi(FramesLine(run)), 100);
    EXPECT_TRUE(run.screenshot);
}

TEST(MazewalkRun, WalkingIntoAWallStopsFortyEightUnitsShort) {
    // A wall on the line x = 192, straight ahead of the start (96, 96).
    DataSet data(Cells().Set(3, 1, 5), Texels::kRows);
    const Outcome run = RunMazewalk(data, "0 48\n10 C8\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(FramesLine(run), "11");
    // Steps of 16 stop at x = 144, where the probe finds the wall 48 away.
    ExpectWallColumn(run, kCentre, 48, 10000, Texels::kRows);
}

TEST(MazewalkRun, WalkingObliquelySlidesAlongTheWall) {
    // At angle 120 (30 degrees) toward a wall on x = 192: steps of (13, 8)
    // from (96, 96) are free up to (161, 136); from there the probe finds the
    // wall within 48 units and the player slides by 8 along y alone, to
    // (161, 176) after five more passes.  The wall in view column 120 is then
    // 31 / cos 30 = 35 units away, and it is met at y = 193.9, texture
    // column 1.
    Cells cells;
    cells.Column(3, 5);
    const std::string keys = "0 4D\n5 CD 48\n15 C8\n";
    DataSet rows(cells, Texels::kRows);
    ExpectWallColumn(RunMazewalk(rows, keys), kCentre, 35, 10000, Texels::kRows);
    DataSet columns(cells, Texels::kColumns);
    ExpectWallColumn(RunMazewalk(columns, keys), kCentre, 35, 10000, Texels::kColumns, 1);
}

TEST(MazewalkRun, TurningWrapsThroughZero) {
    Cells cells;
    cells.Column(3, 5);
    DataSet data(cells, Texels::kColumns);
    // Two left turns from 0 give 1392 (-12 degrees): the wall on x = 192 is
    // met at y = 96 - 96 tan 12 = 75.6, texture column 11, 98 units away.
    ExpectWallColumn(RunMazewalk(data, "0 4B\n2 CB\n"), kCentre, 98, 10000, Texels::kColumns, 11);
    // Three right turns after them give 24 (6 degrees): y = 106.1, texture
    // column 42, distance 96.
    ExpectWallColumn(RunMazewalk(data, "0 4B\n2 CB 4D\n5 CD\n"), kCentre, 96, 10000,
                     Texels::kColumns, 42);
}

TEST(MazewalkRun, ScaleKeysStopAtTheirLimits) {
    Cells cells;
    cells.Column(3, 5);
    DataSet data(cells, Texels::kRows);
    // Keypad plus held for 15 passes: 20000 after 10, then no further.
    ExpectWallColumn(RunMazewalk(data, "0 4E\n15 CE\n"), kCentre, 96, 20000, Texels::kRows);
    // Keypad minus held for 25 passes: 1000 after 9.
    ExpectWallColumn(RunMazewalk(data, "0 4A\n25 CA\n"), kCentre, 96, 1000, Texels::kRows);
}

TEST(MazewalkRun, KeyboardBytesDecideWhatAHeldArrowDoes) {
    Cells cells;
    cells.Column(7, 5);   // a wall on x = 448
    DataSet data(cells, Texels::kRows);
    struct Case {
        const char* what;
        const char* keys;
        int steps;        // of 16 units from x = 96
        const char* frames;
    };
    const Case cases[] = {
        // Esc pressed while Up is held: the movement stops at once; its
        // release ends the run.
        {"Esc pressed while Up is held", "0 48\n3 01\n9 81\n", 3, "9"},
        // A letter's release code replaces the held arrow's code.
        {"a letter interrupts a held arrow", "0 48\n2 1E\n3 9E\n8 C8\n", 2, "9"},
        // A grey arrow: E0 before each of its bytes.
        {"E0-prefixed arrow", "0 E0 48\n4 E0 C8\n", 4, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome run = RunMazewalk(data, c.keys);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(FramesLine(run), c.frames);
        ExpectWallColumn(run, kCentre, 448 - (96 + 16 * c.steps), 10000, Texels::kRows);
    }
}

// Each file missing gives the program's own message.  In a WORLD named on
// the command line one more line follows, naming the folder; in the current
// folder nothing more is said (and without tables.dat there, the current
// folder is no world at all: the world rule's own test).
TEST(MazewalkRun, FatalStartUpErrors) {
    struct Case {
        const char* what;
        const char* remove;        // file taken out of the data set
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"no tables", "tables.dat", 1, "", "\nCould not load trig tables!\n"},
        {"no definition file", "bitmaps.def", 1, "", "\nCouldn't open bitmaps.def!\n"},
        {"a wall missing", "w4.pcx", 1, "\nPCX error: 3 file w4.pcx\n", ""},
        {"no map", "world.map", 3, "",
         "Assertion failed: f!=NULL, file INIT, line 154\nAbnormal program termination\r\n"},
    };
    for (const Case& c : cases) {
        for (const bool asWorld : {true, false}) {
            if (!asWorld && std::string(c.remove) == "tables.dat") continue;
            SCOPED_TRACE(std::string(c.what) + (asWorld ? ", as WORLD" : ", the current folder"));
            DataSet data(Cells(), Texels::kRows);
            std::remove(data.File(c.remove).c_str());
            const Outcome run = RunMazewalk(data, "0 48\n", false, "",
                                            asWorld ? std::vector<std::string>{data.dir()}
                                                    : std::vector<std::string>{});
            EXPECT_EQ(run.status, c.status);
            EXPECT_EQ(run.out, c.out);
            EXPECT_EQ(run.err, c.err + (asWorld ? "mazewalk: in the world " + data.dir() + "\n"
                                                : std::string()));
            // Only the tables fail while the screen is still in text mode; the
            // other failures end the program in mode 13h, whose screen is saved.
            EXPECT_EQ(run.screenshot, std::string(c.remove) != "tables.dat");
        }
    }
}

TEST(MazewalkRun, AFailedLoadAfterTheBackdropLeavesItOnTheScreen) {
    DataSet data(Cells(), Texels::kRows);
    std::remove(data.File("w16.pcx").c_str());
    const Outcome run = RunMazewalk(data, "");
    ASSERT_TRUE(run.screenshot);
    EXPECT_EQ(run.Pixel(0, 0), mazewalk_test::kBackdropColour);
    EXPECT_EQ(run.Pixel(266, 133), mazewalk_test::kFaceColour);
    EXPECT_EQ(run.Pixel(315, 177), mazewalk_test::kFaceColour);
    EXPECT_EQ(run.Pixel(316, 177), mazewalk_test::kBackdropColour);
}

TEST(MazewalkRun, WithoutTablesNoOtherFileIsOpened) {
    DataSet data(Cells(), Texels::kRows);
    std::remove(data.File("tables.dat").c_str());
    const std::string trace = data.File("trace.txt");
    const Outcome run = RunMazewalk(data, "", false, trace, {data.dir()});
    EXPECT_EQ(run.status, 1);
    const std::string opened = mazewalk_test::ReadFile(trace);
    EXPECT_NE(opened.find("\"tables.dat\""), std::string::npos) << opened;
    for (const char* name : {"bitmaps.def", "world.map", "colours.pal", ".pcx"})
        EXPECT_EQ(opened.find(name), std::string::npos) << name << " was opened";
}

TEST(MazewalkRun, AMapCellOutsideTheSixteenWallsIsRefused) {
    DataSet data(Cells().Set(5, 7, 0x11), Texels::kRows);
    const Outcome run = RunMazewalk(data, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("world.map"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Raycasting Performance"), std::string::npos);
}

} // namespace
