// The shipped world.map and the generator behind it: the rules of a
// walkable map, checked here independently of the tool's own checker, on
// the shipped file and on mazes of other seeds; then the checker itself
// against maps that each break one rule.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <sstream>

#include "tests/dataset_support.h"
#include "tools/maze.h"

namespace dataset_test {
namespace {

using Grid = std::vector<std::vector<int>>;   // [row][column]

// Reads world.map text the way the viewer does: hexadecimal numbers
// separated by white space, row by row.  Also reports the line layout.
Grid ReadGrid(const std::string& text, int* lines, int* perLine) {
    Grid g(64, std::vector<int>(64, -1));
    std::istringstream in(text);
    std::string line;
    *lines = 0;
    *perLine = -1;
    int i = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int n = 0;
        for (std::string w; words >> w; ++n, ++i)
            if (i < 4096) g[i / 64][i % 64] = static_cast<int>(std::stoul(w, nullptr, 16));
        if (*perLine == -1) *perLine = n;
        else if (n != *perLine) *perLine = -2;
        ++*lines;
    }
    return g;
}

Grid ToGrid(const dataset::WorldMap& map) {
    Grid g(64, std::vector<int>(64));
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) g[r][c] = map.At(c, r);
    return g;
}

bool OpenAt(const Grid& g, int c, int r) { return c >= 0 && r >= 0 && c < 64 && r < 64 && g[r][c] == 0; }

// Every rule the maze must keep, as expectations.
void ExpectWalkable(const Grid& g) {
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) {
            ASSERT_GE(g[r][c], 0) << "cell " << c << "," << r << " missing";
            ASSERT_LE(g[r][c], 16) << "cell " << c << "," << r;
        }
    for (int k = 0; k < 64; ++k) {
        EXPECT_NE(g[0][k], 0) << "top border at " << k;
        EXPECT_NE(g[63][k], 0) << "bottom border at " << k;
        EXPECT_NE(g[k][0], 0) << "left border at " << k;
        EXPECT_NE(g[k][63], 0) << "right border at " << k;
    }
    // The start cell, and along +x from (96, 96) the first wall line lies
    // more than 48 units ahead.
    ASSERT_EQ(g[1][1], 0);
    int wallX = 4096;
    for (int c = 2; c < 64; ++c)
        if (g[1][c] != 0) {
            wallX = 64 * c;
            break;
        }
    EXPECT_GT(wallX - 96, 48);
    // Reachability by breadth-first search from (1, 1).
    std::vector<std::vector<bool>> seen(64, std::vector<bool>(64, false));
    std::deque<std::pair<int, int>> todo{{1, 1}};
    seen[1][1] = true;
    while (!todo.empty()) {
        const auto [c, r] = todo.front();
        todo.pop_front();
        for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            if (OpenAt(g, c + dc, r + dr) && !seen[r + dr][c + dc]) {
                seen[r + dr][c + dc] = true;
                todo.push_back({c + dc, r + dr});
            }
    }
    int unreachable = 0, open = 0;
    bool faces[17] = {};
    int roomCells = 0, corridorCells = 0;
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) {
            if (g[r][c] != 0) {
                for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                    if (OpenAt(g, c + dc, r + dr)) faces[g[r][c]] = true;
                continue;
            }
            ++open;
            unreachable += !seen[r][c];
            // A room cell is the centre of an open 3x3 block; a corridor cell
            // has walls on both sides across its way.
            bool block = true;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) block = block && OpenAt(g, c + dc, r + dr);
            roomCells += block;
            const bool eastWest = OpenAt(g, c - 1, r) || OpenAt(g, c + 1, r);
            const bool walledNS = !OpenAt(g, c, r - 1) && !OpenAt(g, c, r + 1);
            const bool northSouth = OpenAt(g, c, r - 1) || OpenAt(g, c, r + 1);
            const bool walledEW = !OpenAt(g, c - 1, r) && !OpenAt(g, c + 1, r);
            corridorCells += (eastWest && walledNS) || (northSouth && walledEW);
        }
    EXPECT_EQ(unreachable, 0) << "of " << open << " open cells";
    for (int v = 1; v <= 16; ++v) EXPECT_TRUE(faces[v]) << "wall picture " << v << " is never seen";
    EXPECT_GE(roomCells, 150) << "too few rooms";
    EXPECT_GE(corridorCells, 600) << "too few corridors";
    // Long sight lines: a straight open run of at least 24 cells.
    int longest = 0;
    for (int a = 0; a < 64; ++a) {
        int runRow = 0, runColumn = 0;
        for (int b = 0; b < 64; ++b) {
            runRow = g[a][b] == 0 ? runRow + 1 : 0;
            runColumn = g[b][a] == 0 ? runColumn + 1 : 0;
            longest = std::max({longest, runRow, runColumn});
        }
    }
    EXPECT_GE(longest, 24);
}

TEST(DataSetMap, TheShippedMapIsWalkable) {
    int lines = 0, perLine = 0;
    const Grid g = ReadGrid(ReadFile(DataDir() + "/world.map"), &lines, &perLine);
    EXPECT_EQ(lines, 64);
    EXPECT_EQ(perLine, 64);
    ExpectWalkable(g);
}

TEST(DataSetMap, TheShippedMapIsTheDefaultSeedsMaze) {
    int lines = 0, perLine = 0;
    const Grid shipped = ReadGrid(ReadFile(DataDir() + "/world.map"), &lines, &perLine);
    EXPECT_EQ(shipped, ToGrid(dataset::GenerateMaze(dataset::kDefaultSeed)));
}

TEST(DataSetMap, MazesOfOtherSeedsAreWalkableAndDiffer) {
    const Grid first = ToGrid(dataset::GenerateMaze(dataset::kDefaultSeed));
    for (uint32_t seed : {0u, 2u, 3u, 17u, 4242u, 65535u, 123456789u, 4294967295u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Grid g = ToGrid(dataset::GenerateMaze(seed));
        ExpectWalkable(g);
        EXPECT_NE(g, first);
        EXPECT_EQ(g, ToGrid(dataset::GenerateMaze(seed)));   // the same seed, the same maze
    }
}

// The first row whose cell in column 61 is open (the default maze has one).
int RowOpenBesideTheLastTwoColumns(const dataset::WorldMap& m) {
    for (int r = 1; r < 63; ++r)
        if (m.At(61, r) == 0) return r;
    return 1;
}

// The checker, given maps that each break one rule.
TEST(DataSetMapCheck, NamesTheRuleEachBrokenMapBreaks) {
    const dataset::WorldMap sound = dataset::GenerateMaze(dataset::kDefaultSeed);
    EXPECT_TRUE(dataset::CheckMap(sound).empty());
    // A wall cell whose four neighbours are walls too: opened, it is an
    // open cell that nothing reaches.
    int hiddenC = -1, hiddenR = -1;
    for (int r = 1; r < 63 && hiddenC < 0; ++r)
        for (int c = 1; c < 63 && hiddenC < 0; ++c)
            if (sound.At(c, r) && sound.At(c + 1, r) && sound.At(c - 1, r) && sound.At(c, r + 1) &&
                sound.At(c, r - 1)) {
                hiddenC = c;
                hiddenR = r;
            }
    ASSERT_GE(hiddenC, 0);
    // Each problem also names the cell it is seen at (the page's editor
    // shows it there): the first that breaks the rule, none for a rule of
    // the whole map.  -2 stands for the hidden cell.
    struct Case {
        const char* what;
        void (*breakIt)(dataset::WorldMap&, int, int);
        const char* says;
        int column, row;
    };
    const Case cases[] = {
        {"value 17", [](dataset::WorldMap& m, int c, int r) { m.At(c, r) = 17; }, "above 16", -2, -2},
        {"open border", [](dataset::WorldMap& m, int, int) { m.At(0, 30) = 0; }, "border cell (0, 30)", 0, 30},
        // The last column alone, opened with the cell beside it to an open
        // one (so reached).
        {"open border in the last column",
         [](dataset::WorldMap& m, int, int) {
             const int r = RowOpenBesideTheLastTwoColumns(m);
             m.At(62, r) = m.At(63, r) = 0;
         },
         "border cell (63, ", 63, -3},
        {"start walled", [](dataset::WorldMap& m, int, int) { m.At(1, 1) = 2; }, "start cell", 1, 1},
        {"wall 32 ahead", [](dataset::WorldMap& m, int, int) { m.At(2, 1) = 2; }, "32 units ahead", 2, 1},
        {"unreachable", [](dataset::WorldMap& m, int c, int r) { m.At(c, r) = 0; }, "cannot be reached", -2, -2},
        {"picture unused",
         [](dataset::WorldMap& m, int, int) {
             for (uint8_t& v : m.cells)
                 if (v == 7) v = 1;
         },
         "wall picture 7", -1, -1},
        {"the last picture unused",
         [](dataset::WorldMap& m, int, int) {
             for (uint8_t& v : m.cells)
                 if (v == 16) v = 1;
         },
         "wall picture 16 faces no open cell", -1, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        dataset::WorldMap m = sound;
        k.breakIt(m, hiddenC, hiddenR);
        const auto problems = dataset::FindMapProblems(m);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].text.find(k.says), std::string::npos) << problems[0].text;
        EXPECT_EQ(problems[0].column, k.column == -2 ? hiddenC : k.column);
        EXPECT_EQ(problems[0].row, k.row == -2 ? hiddenR : k.row == -3 ? RowOpenBesideTheLastTwoColumns(sound) : k.row);
        EXPECT_EQ(dataset::CheckMap(m), std::vector<std::string>{problems[0].text});
    }
    // Every rule broken is listed, one line each, however many cells break
    // it: two open border cells and a value above 16 in two cells.
    dataset::WorldMap two = sound;
    two.At(0, 30) = two.At(1, 30) = 0;   // the second border cell, beside an open one
    two.At(63, 0) = 0;
    two.At(hiddenC, hiddenR) = 17;
    two.At(0, 0) = 200;
    const auto both = dataset::CheckMap(two);
    ASSERT_GE(both.size(), 2u);
    EXPECT_EQ(both[0], "cell (0, 0) holds 200, above 16 (and 1 more)");
    EXPECT_EQ(both[1].rfind("border cell (63, 0) is open (and ", 0), 0u) << both[1];
    // An open corner is out of reach as well: two rules.
    dataset::WorldMap corner = sound;
    corner.At(63, 63) = 0;
    EXPECT_EQ(dataset::CheckMap(corner),
              (std::vector<std::string>{"border cell (63, 63) is open",
                                        "open cell (63, 63) cannot be reached from (1, 1)"}));
    // A walled start: the rules measured from it are not checked, the others are.
    dataset::WorldMap walled = sound;
    walled.At(1, 1) = 3;
    walled.At(0, 5) = 0;
    EXPECT_EQ(dataset::CheckMap(walled),
              (std::vector<std::string>{"border cell (0, 5) is open", "start cell (1, 1) is a wall"}));
    // Several pictures unused: one line names them all.
    dataset::WorldMap bare = sound;
    for (uint8_t& v : bare.cells)
        if (v == 7 || v == 9 || v == 12) v = 1;
    EXPECT_EQ(dataset::CheckMap(bare),
              (std::vector<std::string>{"wall pictures 7, 9 and 12 face no open cell"}));

    // A wall 96 units ahead is far enough.
    dataset::WorldMap near = sound;
    near.At(2, 1) = 0;
    near.At(3, 1) = 4;
    for (const std::string& p : dataset::CheckMap(near)) EXPECT_EQ(p.find("ahead"), std::string::npos) << p;
}

// The text read as the viewer reads it, and what keeps it from being a map
// of the set: words that are no cell value, a count other than 4096.
TEST(DataSetMapCheck, ReadsMapTextAndNamesWhatIsNotAMapOfTheSet) {
    const dataset::WorldMap sound = dataset::GenerateMaze(dataset::kDefaultSeed);
    const std::string text = dataset::FormatMap(sound);
    dataset::WorldMap back;
    EXPECT_TRUE(dataset::ReadMapText(text, &back).empty());
    EXPECT_EQ(back.cells, sound.cells);
    // The same values one to a line, in upper case, some with leading zeros.
    std::string loose;
    for (uint8_t v : sound.cells) loose += (v == 16 ? "010" : std::string(1, "0123456789ABCDEF"[v])) + "\n";
    EXPECT_TRUE(dataset::ReadMapText(loose, &back).empty());
    EXPECT_EQ(back.cells, sound.cells);

    // Each text's problems, in order, and the cell the first one is at.
    std::string bad = text;
    bad.replace(3 * 69, 2, "zz");   // the 70th number: row 1, column 5
    std::string escape = text;
    escape.replace(3 * 70, 2, "\x1b[2J");
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> problems;   // the first ones
        int column, row;
    };
    const Case cases[] = {
        {"a word that is no number", bad,
         {"number 70 (row 1, column 5), \"zz\", is not a hexadecimal cell value"}, 5, 1},
        // Control bytes are quoted, never passed on to a terminal.
        {"control bytes", escape,
         {"number 71 (row 1, column 6), \"\\x1B[2J\", is not a hexadecimal cell value"}, 6, 1},
        {"a value past ff", "100 " + text.substr(3),
         {"number 1 (row 0, column 0), \"100\", is not a hexadecimal cell value"}, 0, 0},
        {"too few", "1 2 3\n",
         {"holds 3 numbers, not exactly 4096 (the viewer leaves the cells it does not reach open floor)"}, -1, -1},
        {"one too many", text + "05\n",
         {"holds 4097 numbers, not exactly 4096 (the viewer ignores those after the 4096th)"}, -1, -1},
        {"text after the map", text + "anything after\n",
         {"number 4097, \"anything\", is not a hexadecimal cell value (and 1 more)",
          "holds 4098 numbers, not exactly 4096 (the viewer ignores those after the 4096th)"}, -1, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto problems = dataset::ReadMapText(k.text, &back);
        ASSERT_GE(problems.size(), k.problems.size());
        for (size_t i = 0; i < k.problems.size(); ++i) EXPECT_EQ(problems[i].text, k.problems[i]);
        EXPECT_EQ(problems[0].column, k.column);
        EXPECT_EQ(problems[0].row, k.row);
        EXPECT_FALSE(problems[0].rule) << "a problem of the text taken for a rule";
    }
    // The viewer reads no further than a bad word: the cells after it stay
    // open floor, and the rules are checked on the map as it reads it.
    const auto stopped = dataset::ReadMapText(bad, &back);
    EXPECT_EQ(back.At(4, 1), sound.At(4, 1));
    EXPECT_EQ(back.At(5, 1), 0);
    EXPECT_EQ(back.At(63, 63), 0);
    EXPECT_TRUE(std::any_of(stopped.begin(), stopped.end(), [](const dataset::MapProblem& p) {
        return p.rule && p.text.rfind("border cell (63, 1) is open (and ", 0) == 0;
    }));
    // Past the 4096th number nothing counts for the cells.
    dataset::ReadMapText(text + "05\n", &back);
    EXPECT_EQ(back.cells, sound.cells);
}

} // namespace
} // namespace dataset_test
