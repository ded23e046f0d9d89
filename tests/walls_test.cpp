// The player never ends a step inside a wall cell: worked cases at grid
// lines and exact corners, a short walk that the probes alone let into a
// wall, and a search over seeded random walks in a small pillared room.
// Everything runs through the real control loop, its keys coming from a key
// script through the machine's keyboard; a handler put in front of the
// viewer's keyboard handler notes the player's position at every keyboard
// interrupt, that is at the frame boundary that ends each pass.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mazewalk/control.h"
#include "mazewalk/handlers.h"
#include "mazewalk/raycast.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/testing.h"
#include "tests/viewer_fixture.h"

namespace {

using viewer_test::Cells;

struct Position {
    WorldCoord x, y;
    bool operator==(const Position&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Position& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}

// Positions noted by the handler in front of KeyboardHandler.
std::vector<Position> noted;

void NotingKeyboardHandler() {
    noted.push_back({playerX, playerY});
    KeyboardHandler();
}

bool InWall(const Cells& cells, Position p) {
    if (p.x < 0 || p.x >= kWorldSize || p.y < 0 || p.y >= kWorldSize) return true;
    return cells.v[p.y / kCellSize][p.x / kCellSize] != 0;
}

class WallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewer_test::SetUpViewer();
        ASSERT_TRUE(scratch.ok());
    }

    test_support::ScratchDir scratch;

    // Runs the loop from (x, y, a) over the loaded world with the key script; Esc
    // ends it after the script's last line.  Returns the position at every
    // keyboard interrupt, the final one last.
    std::vector<Position> Walk(Position from, Angle a, const std::string& script) {
        const std::string path = scratch.File("keys.txt");
        std::FILE* f = std::fopen(path.c_str(), "w");
        if (f == nullptr) {
            ADD_FAILURE() << "cannot write " << path;
            return {};
        }
        std::fputs(script.c_str(), f);
        std::fclose(f);
        pc::ProgramInfo info;
        info.name = "walls-test";
        info.escAfterScript = true;
        std::string error;
        if (!pc::PowerOnWith(info, {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", path}}, &error)) {
            ADD_FAILURE() << error;
            return {};
        }
        viewer_test::SetUpScreen();
        playerX = from.x;
        playerY = from.y;
        playerAngle = a;
        currentKey = 0;
        frameCount = 0;
        SetViewAngle(playerAngle);
        InstallKeyboardHandler();
        pc::SetVector(pc::kKeyboardVector, NotingKeyboardHandler);
        noted.clear();
        RenderView();   // frame 0, drawn before the loop
        RunControlLoop();
        noted.push_back({playerX, playerY});
        pc::SetVector(pc::kKeyboardVector, KeyboardHandler);
        RestoreKeyboardHandler();
        pc::PowerOff();
        std::remove(path.c_str());
        return noted;
    }
};

// A room of 9 by 9 open cells (columns and rows 1 to 9) with a pillar on
// every cell whose column and row are both even: corners everywhere.
Cells PillaredRoom() {
    Cells cells;
    for (int r = 1; r < 63; ++r)
        for (int c = 1; c < 63; ++c)
            if (r > 9 || c > 9 || (r % 2 == 0 && c % 2 == 0)) cells.Set(c, r, 2);
    return cells;
}

TEST_F(WallsTest, StepsAtGridLinesAndCornersStopOutsideTheWall) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> walls;   // wall cells (column, row)
        Position from;
        Angle a;
        const char* script;
        Position to;
    };
    const Case cases[] = {
        // One unit short of the wall on the line x = 768: the probe answers
        // 1, and with sy 0 nothing is left to slide with.
        {"x = 767 facing +x", {{12, 1}}, {767, 96}, 0, "0 48\n3 C8\n", {767, 96}},
        {"y = 767 facing +y", {{1, 12}}, {96, 767}, 360, "0 48\n3 C8\n", {96, 767}},
        // A step backward is the negated forward step, (-15, -1), which
        // falls less steeply than the probe ray at 744: the ray crosses
        // x = 384 at y 383.84, in the open cell (5, 5), while the step would
        // end at (380, 384), exactly on the near line of the wall cell
        // (5, 6).  It keeps its y part.
        {"backward onto a near line", {{5, 6}}, {395, 385}, 24, "0 50\n1 D0\n", {395, 384}},
        // From the exact corner (832, 192) toward -x and -y (angle 900,
        // probed at 901) both walks miss the cell (12, 2) that the step
        // (-12, -12) enters: the y part alone is taken ...
        {"exact-corner diagonal", {{12, 2}}, {832, 192}, 900, "0 48\n1 C8\n", {832, 180}},
        // ... or the x part, when the y part alone would end in the wall
        // cell (13, 2).
        {"exact-corner diagonal, y part walled", {{12, 2}, {13, 2}}, {832, 192}, 900, "0 48\n1 C8\n", {820, 192}},
        // A corridor along row 1 ending in a dead end, the cell (6, 1)
        // walled on three sides: walking straight in ends inside it (x 384
        // to 447), where the probes stop it short of its end wall; the cell
        // is open, whatever walls it has but the fourth.
        {"into a one-cell dead end",
         {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 1}, {7, 2}},
         {96, 96}, 0, "0 48\n30 C8\n", {400, 96}},
        // Nothing near a wall: the whole step, three times.
        {"open floor", {}, {832, 192}, 900, "0 48\n3 C8\n", {832 - 36, 192 - 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cells cells;
        for (const auto& [column, row] : c.walls) cells.Set(column, row, 3);
        viewer_test::LoadCells(cells);
        const std::vector<Position> path = Walk(c.from, c.a, c.script);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.back(), c.to);
        for (const Position& p : path) EXPECT_FALSE(InWall(cells, p)) << p;
    }
}

// Lines of a key script that send `key` at frames from to to - 1: the key
// acts on passes from + 1 to to, and each of those passes ends with a
// keyboard interrupt.
std::string Held(const std::string& key, int from, int to) {
    std::string lines;
    for (int frame = from; frame < to; ++frame) lines += std::to_string(frame) + " " + key + "\n";
    return lines;
}

TEST_F(WallsTest, ShortWalkThatTheProbesLetIntoAPillarStopsAtItsCorner) {
    // From the start: three steps along +x, twelve turns to the left (angle
    // 1152), then backward, in direction 432: the step is (-4, 16).  The
    // first two backward steps slide along x (the pillar (2, 2) is 33.6
    // units along the probe ray), the third is whole, and the fourth would
    // end at (128, 128), the pillar's corner, which no probe ray sees: it
    // keeps its x part, and the y part alone would end in the pillar too.
    viewer_test::LoadCells(PillaredRoom());
    const std::vector<Position> path =
        Walk({96, 96}, 0, Held("48", 0, 3) + Held("4B", 3, 15) + Held("50", 15, 19) + "19 D0\n");
    std::vector<Position> expected = {{96, 96}, {112, 96}, {128, 96}};   // frames 0..2
    expected.insert(expected.end(), 13, {144, 96});                        // 3: the turns
    expected.insert(expected.end(), {{140, 96}, {136, 96}, {132, 112}});  // 16..18
    expected.insert(expected.end(), 4, {128, 112});   // 19, Esc pressed and released, the end
    EXPECT_EQ(path, expected);
}

// A walk of `passes` passes: runs of Up (40 %), Down (30 %), Left and Right
// (15 % each), each held for 1 to 12 passes.  The key's make code is sent at
// every frame, so that every pass ends with a keyboard interrupt.
std::string RandomWalk(uint32_t seed, int passes) {
    std::mt19937 rng(seed);
    std::string script;
    for (int p = 0; p < passes;) {
        const uint32_t pick = rng() % 20;
        const char* key = pick < 8 ? "48" : pick < 14 ? "50" : pick < 17 ? "4B" : "4D";
        for (int hold = 1 + static_cast<int>(rng() % 12); hold > 0 && p < passes; --hold, ++p)
            script += std::to_string(p) + " " + key + "\n";
    }
    return script;
}

TEST_F(WallsTest, SeededRandomWalksNeverEndAPassInAWall) {
    constexpr int kWalks = 300;
    constexpr int kPasses = 200;
    const Cells cells = PillaredRoom();
    viewer_test::LoadCells(cells);
    std::set<std::pair<int, int>> visited;
    for (uint32_t seed = 1; seed <= kWalks; ++seed) {
        const std::vector<Position> path = Walk({96, 96}, 0, RandomWalk(seed, kPasses));
        // One position per pass from frame 0, the two of Esc, the final one.
        ASSERT_EQ(path.size(), static_cast<size_t>(kPasses + 3)) << "walk " << seed;
        for (size_t pass = 0; pass < path.size(); ++pass) {
            const Position p = path[pass];
            ASSERT_FALSE(InWall(cells, p)) << "walk " << seed << " after pass " << pass << " at " << p;
            visited.insert({p.x / kCellSize, p.y / kCellSize});
        }
    }
    // The walks get about: into most of the room's 65 open cells.
    EXPECT_GE(visited.size(), 50u);
}

} // namespace
