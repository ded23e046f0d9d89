// The viewer's allocation failures, run end to end in mazewalk_failalloc (the
// program with one chosen allocation failing, see mazewalk_failalloc.cpp):
// the trigonometric tables' failures end with their message and status 1 in
// text mode; the screen buffer, the cell grid and the wall grids end with
// their assertion report and status 3, in mode 13h.

#include <gtest/gtest.h>

#include <string>

#include "tests/mazewalk_support.h"

namespace {

using mazewalk_test::Cells;
using mazewalk_test::DataSet;
using mazewalk_test::Texels;

std::string Assertion(const char* expression, const char* module, int line) {
    return std::string("Assertion failed: ") + expression + ", file " + module + ", line " +
           std::to_string(line) + "\nAbnormal program termination\r\n";
}

TEST(MazewalkAllocationFailures, EachEndsWithItsReport) {
    const std::string trig = "\nCould not load trig tables!\n";
    struct Case {
        const char* block;
        const char* fail;   // FAILALLOC
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"sinTable", "malloc 1444 1", 1, trig},
        {"tanTable", "malloc 5760 1", 1, trig},
        {"cotTable", "malloc 5760 2", 1, trig},
        {"cscTable", "malloc 5760 3", 1, trig},
        {"secTable", "malloc 5760 4", 1, trig},
        {"cotStepTable", "malloc 5760 5", 1, trig},
        {"tanStepTable", "malloc 5760 6", 1, trig},
        {"fishEyeTable", "malloc 960 1", 1, trig},
        {"ScreenBuffer", "malloc 28800 1", 3, Assertion("ScreenBuffer!=NULL", "VGA", 70)},
        {"map", "calloc 4096 1", 3, Assertion("map!=NULL", "INIT", 157)},
        {"xzWalls", "calloc 4225 1", 3, Assertion("xzWalls!=NULL", "INIT", 163)},
        {"yzWalls", "calloc 4225 2", 3, Assertion("yzWalls!=NULL", "INIT", 166)},
        // A seventh block of 5760 bytes is no table's: the run is whole.
        {"none", "malloc 5760 7", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        DataSet data(Cells(), Texels::kRows);
        const std::string shot = data.File("shot.png");
        test_support::WriteFile(data.File("keys.txt"), "0 48\n");
        const test_support::Env env{{{"MAZEWALK_VIDEO", "headless"},
                                     {"MAZEWALK_SCREENSHOT", "shot.png"},
                                     {"MAZEWALK_KEYS", "keys.txt"},
                                     {"FAILALLOC", c.fail}},
                                    {}};
        const auto run = test_support::RunProgram({MAZEWALK_FAILALLOC}, env, data.dir());
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        if (c.status == 0) {
            EXPECT_EQ(run.out.rfind("Raycasting Performance\n", 0), 0u) << run.out;
        } else {
            EXPECT_EQ(run.out, "");
        }
        // The tables fail before the mode set, in text mode: no screenshot.
        EXPECT_EQ(test_support::FileExists(shot), c.status != 1);
    }
}

} // namespace
