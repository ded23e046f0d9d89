// The control loop's key actions and the collision probe, in-process over a
// small world.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "mazewalk/control.h"
#include "mazewalk/handlers.h"
#include "mazewalk/raycast.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/testing.h"
#include "tests/viewer_fixture.h"

namespace {

using viewer_test::Cells;

class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override { viewer_test::SetUpViewer(); }
};

TEST_F(ProbeTest, BlocksAtFortyEightUnitsAlongXButNotFortyNine) {
    // The wall cell at column 2 puts a wall on the line x = 128.
    viewer_test::LoadCells(Cells().Set(2, 1, 5));
    EXPECT_EQ(ProbeMove(80, 96, 0), 1);
    EXPECT_EQ(ProbeMove(79, 96, 0), 0);
    // Toward -x the same wall faces the player from the other side.
    viewer_test::LoadCells(Cells().Set(1, 1, 5));
    EXPECT_EQ(ProbeMove(176, 96, 720), 1);
    EXPECT_EQ(ProbeMove(177, 96, 720), 0);
}

TEST_F(ProbeTest, BlocksAlongYWithCodeTwo) {
    viewer_test::LoadCells(Cells().Set(1, 2, 5));   // wall on the line y = 128
    EXPECT_EQ(ProbeMove(96, 80, 360), 2);
    EXPECT_EQ(ProbeMove(96, 79, 360), 0);
}

TEST_F(ProbeTest, AxisProbesSkipTheWalkThatCannotMeetItsLines) {
    viewer_test::LoadCells(Cells());
    xzHitX = 12345;
    ProbeMove(96, 96, 360);
    ProbeMove(96, 96, 1080);
    EXPECT_EQ(xzHitX, 12345) << "an x-line walk ran along the y axis";
    yzHitY = 12345;
    ProbeMove(96, 96, 0);
    ProbeMove(96, 96, 720);
    EXPECT_EQ(yzHitY, 12345) << "a y-line walk ran along the x axis";
}

TEST_F(ProbeTest, DiagonalsAreProbedOneUnitPast) {
    viewer_test::LoadCells(Cells());
    for (Angle diagonal : {180, 540, 900, 1260}) {
        CastXWalls(100, 90, static_cast<Angle>(diagonal + 1));
        const int32_t expected = xzHitY;
        CastXWalls(100, 90, diagonal);
        ASSERT_NE(xzHitY, expected) << "the diagonal and its neighbour must differ here";
        ProbeMove(100, 90, diagonal);
        EXPECT_EQ(xzHitY, expected) << "angle " << diagonal;
    }
    // 179 and 181 are probed as they are.
    CastXWalls(100, 90, 179);
    const int32_t at179 = xzHitY;
    ProbeMove(100, 90, 179);
    EXPECT_EQ(xzHitY, at179);
}

TEST_F(ProbeTest, EqualDistancesOnBothFamiliesAnswerOne) {
    // Walls on x = 192 and y = 192 everywhere around the corner cell; look
    // for a position and angle at which both walks meet their wall at the
    // same distance within reach, and check that the x-line wall wins.
    Cells cells;
    for (int i = 1; i < 63; ++i) cells.Set(3, i, 2).Set(i, 3, 3);
    viewer_test::LoadCells(cells);
    int found = 0;
    for (int x = 150; x < 192 && found < 3; ++x) {
        for (int y = 150; y < 192 && found < 3; ++y) {
            for (Angle a = 1; a < 360 && found < 3; ++a) {
                if (a == 180) continue;
                if (CastXWalls(x, y, a) == 0 || CastYWalls(x, y, a) == 0) continue;
                const int32_t dx = static_cast<int32_t>(static_cast<int64_t>(xzHitX - x) * secTable[a]) >> 14;
                const int32_t dy = static_cast<int32_t>(static_cast<int64_t>(yzHitY - y) * cscTable[a]) >> 14;
                if (dx != dy || dx > 48) continue;
                EXPECT_EQ(ProbeMove(x, y, a), 1) << "at (" << x << ", " << y << ") angle " << a;
                ++found;
            }
        }
    }
    EXPECT_GT(found, 0) << "no tie found to test";
}

TEST_F(ProbeTest, ARayThatLeavesTheWorldIsFree) {
    viewer_test::LoadCells(Cells(false));
    EXPECT_EQ(ProbeMove(96, 96, 0), 0);
    EXPECT_EQ(ProbeMove(96, 96, 100), 0);
}

// Runs the real loop with the keyboard handler installed: `script` reaches
// it through the machine's keyboard exactly as in a headless run, and Esc
// ends the loop after the script's last line.
class LoopTest : public ProbeTest {
protected:
    test_support::ScratchDir scratch;

    void Run(const std::string& script) {
        ASSERT_TRUE(scratch.ok());
        const std::string path = scratch.File("keys.txt");
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(script.c_str(), f);
        std::fclose(f);
        pc::ProgramInfo info;
        info.name = "loop-test";
        info.escAfterScript = true;
        std::string error;
        ASSERT_TRUE(pc::PowerOnWith(info, {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", path}},
                                    &error))
            << error;
        viewer_test::SetUpScreen();
        currentKey = 0;
        frameCount = 0;
        SetViewAngle(playerAngle);
        InstallKeyboardHandler();
        RenderView();   // frame 0, drawn before the loop
        RunControlLoop();
        RestoreKeyboardHandler();
        pc::PowerOff();
    }
};

TEST_F(LoopTest, TurnsWrapThroughZero) {
    viewer_test::LoadCells(Cells());
    struct Case {
        Angle from;
        const char* key;
        Angle to;
    };
    const Case cases[] = {{0, "4B", 1416}, {1416, "4D", 0}, {1430, "4D", 14}, {10, "4B", 1426}};
    for (const Case& c : cases) {
        playerX = playerY = 96;
        playerAngle = c.from;
        Run(std::string("0 ") + c.key + "\n1 " + (c.key[1] == 'B' ? "CB" : "CD") + "\n");
        EXPECT_EQ(playerAngle, c.to) << "from " << c.from << " key " << c.key;
        EXPECT_EQ(frameCount, 2u);
    }
}

TEST_F(LoopTest, ScaleKeysStopAtTheirLimitsAndStillRebuild) {
    viewer_test::LoadCells(Cells());
    playerX = playerY = 96;
    playerAngle = 0;
    wallScale = 10000;
    BuildScaleTables();
    // Keypad minus held for twelve passes: nine steps to 1000, then it stays.
    Run("0 4A\n12 CA\n");
    EXPECT_EQ(wallScale, 1000);
    EXPECT_EQ(heightTable[100], 10);
    // At the limit the tables are rebuilt all the same.
    heightTable[100] = 77;
    Run("0 4A\n1 CA\n");
    EXPECT_EQ(wallScale, 1000);
    EXPECT_EQ(heightTable[100], 10);
    // Keypad plus up to 20000 and no further.
    Run("0 4E\n25 CE\n");
    EXPECT_EQ(wallScale, 20000);
    EXPECT_EQ(heightTable[100], 200);
    wallScale = 10000;
    BuildScaleTables();
}

TEST_F(LoopTest, WalkingStopsAtTheProbeAndSlidesAlongWalls) {
    // A wall across x at x = 192: straight on, the player stops where the
    // probe first finds it within 48 units.
    viewer_test::LoadCells(Cells().Set(3, 1, 4));
    playerX = playerY = 96;
    playerAngle = 0;
    Run("0 48\n10 C8\n");
    EXPECT_EQ(playerX, 144);
    EXPECT_EQ(playerY, 96);

    // At angle 120 (30 degrees) against the same kind of wall the x
    // component goes and the player slides by sy alone.
    Cells cells;
    for (int r = 1; r < 63; ++r) cells.Set(3, r, 4);
    viewer_test::LoadCells(cells);
    playerX = 170;
    playerY = 96;
    playerAngle = 120;
    SetViewAngle(120);
    const int16_t sy = static_cast<int16_t>(viewSin >> 12);
    EXPECT_EQ(sy, 8);
    Run("0 48\n3 C8\n");
    EXPECT_EQ(playerX, 170);
    EXPECT_EQ(playerY, 96 + 3 * sy);

    // A step backward undoes a free step forward.
    viewer_test::LoadCells(Cells());
    playerX = 500;
    playerY = 600;
    playerAngle = 77;
    Run("0 48\n1 C8 50\n2 D0\n");
    EXPECT_EQ(playerX, 500);
    EXPECT_EQ(playerY, 600);
}

TEST_F(LoopTest, OpenBordersNeverLetThePlayerLeaveTheWorld) {
    viewer_test::LoadCells(Cells(false));
    playerX = 96;
    playerY = 96;
    playerAngle = 720;   // toward -x, nothing in the way
    Run("0 48\n20 C8\n");
    EXPECT_GE(playerX, 0);
    EXPECT_EQ(playerX, 0);   // 96, 80, ... 16, 0, then blocked
    playerAngle = 1080;
    playerY = 40;
    Run("0 48\n10 C8\n");
    EXPECT_EQ(playerY, 8);
}

TEST_F(LoopTest, KeyboardBytesDecideWhatAHeldKeyDoes) {
    viewer_test::LoadCells(Cells());
    struct Case {
        const char* what;
        const char* script;
        WorldCoord x;   // final playerX from 96 at angle 0
    };
    const Case cases[] = {
        // Up held on passes 1..4, released at frame 4.
        {"held arrow", "0 48\n4 C8\n", 96 + 4 * 16},
        // A letter pressed and released while Up is held: its release code
        // stays in currentKey and Up does not resume.
        {"letter interrupts", "0 48\n2 1E\n3 9E\n8 C8\n", 96 + 2 * 16},
        // Esc pressed while Up is held: movement stops at once.
        {"esc pressed", "0 48\n3 01\n9 81\n", 96 + 3 * 16},
        // A grey arrow's E0 prefix alone matches no action; the code after
        // it acts as the keypad arrow's.
        {"E0 prefix", "0 E0\n1 48\n3 E0 C8\n", 96 + 2 * 16},
    };
    for (const Case& c : cases) {
        playerX = playerY = 96;
        playerAngle = 0;
        Run(c.script);
        EXPECT_EQ(playerX, c.x) << c.what;
    }
}

TEST(TimerHookTest, AdvancesTheFaceEveryThirtySevenTicksAndChains) {
    pc::PowerOff();
    faceIndex = 0;
    InstallTimerHook();
    const uint32_t chained = pc::BiosTickHandlerCalls();
    // The countdown is not reset at install: find the first change, then
    // every change after it comes exactly 37 ticks later, cycling 0..4.
    int first = 0;
    while (faceIndex == 0 && first < 40) {
        TimerHook();
        ++first;
    }
    ASSERT_EQ(faceIndex, 1);
    ASSERT_LE(first, 37);
    int16_t expected = 1;
    for (int change = 0; change < 6; ++change) {
        for (int t = 0; t < 36; ++t) {
            TimerHook();
            ASSERT_EQ(faceIndex, expected) << "changed early, tick " << t;
        }
        TimerHook();
        expected = static_cast<int16_t>((expected + 1) % 5);
        ASSERT_EQ(faceIndex, expected);
    }
    EXPECT_EQ(pc::BiosTickHandlerCalls() - chained, static_cast<uint32_t>(first + 6 * 37));
    RestoreTimerHook();
}

} // namespace
