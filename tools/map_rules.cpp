// The rules a world map must keep (FindMapProblems, which lists every rule
// broken, each at the first cell that breaks it; maze.h).  The same code
// checks a map in the data tool and in the page's world editor.

#include <string>
#include <utility>
#include <vector>

#include "tools/art.h"
#include "tools/maze.h"

namespace dataset {

// Checks a map in independent passes over its cells: values too high, gaps in the border, the
// start cell and the view ahead of it, open cells cut off from the start, and wall pictures that
// face no open cell. Each pass adds at most one problem, giving the first offending cell in row
// order and a count of the others, and a broken rule does not stop the later passes. CheckMap runs
// the same passes and keeps only the texts.
std::vector<MapProblem> FindMapProblems(const WorldMap& map) {
    std::vector<MapProblem> problems;
    auto cell = [](int c, int r) { return "(" + std::to_string(c) + ", " + std::to_string(r) + ")"; };
    // One line for a rule that many cells break: the first, and how many more.
    auto more = [](int others) {
        return others == 0 ? std::string() : " (and " + std::to_string(others) + " more)";
    };
    int above = 0, firstAbove = -1;
    for (int i = 0; i < kMapCellCount; ++i)
        if (map.cells[static_cast<size_t>(i)] > kWallPictures && above++ == 0) firstAbove = i;
    if (above > 0) {
        const int c = firstAbove % kMapSide, r = firstAbove / kMapSide;
        problems.push_back({c, r, "cell " + cell(c, r) + " holds " + std::to_string(map.At(c, r)) +
                                      ", above 16" + more(above - 1)});
    }
    int openBorder = 0, openC = -1, openR = -1;
    for (int r = 0; r < kMapSide; ++r)
        for (int c = 0; c < kMapSide; ++c)
            if ((r == 0 || c == 0 || r == kMapSide - 1 || c == kMapSide - 1) && map.At(c, r) == 0 &&
                openBorder++ == 0) {
                openC = c;
                openR = r;
            }
    if (openBorder > 0)
        problems.push_back({openC, openR, "border cell " + cell(openC, openR) + " is open" + more(openBorder - 1)});
    // The rules measured from the start hold only where there is one.
    const bool start = map.At(1, 1) == 0;
    if (!start) problems.push_back({1, 1, "start cell (1, 1) is a wall"});
    for (int c = 2; start && c < kMapSide; ++c)
        if (map.At(c, 1) != 0) {
            // Only the nearest wall on row 1 is measured. With a side of 64, column 2 gives 128 -
            // 96 = 32 and is reported, while column 3 gives 96 and passes.
            const int distance = kMapSide * c - 96;
            if (distance <= 48)
                problems.push_back({c, 1, "a wall " + std::to_string(distance) +
                                              " units ahead of the start (cell " + cell(c, 1) + ")"});
            break;
        }
    // A flood fill from the start through open cells sharing a side. Cells are marked when pushed,
    // not when popped, so none enters the stack twice.
    std::vector<uint8_t> seen(kMapCellCount, 0);
    std::vector<int> todo;
    if (start) {
        todo.push_back(kMapSide + 1);
        seen[kMapSide + 1] = 1;
    }
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        const int c = i % kMapSide, r = i / kMapSide;
        const int next[4][2] = {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}};
        for (const auto& n : next) {
            // The border may be open, since that problem is reported without stopping, so the fill
            // can stand on an edge cell. Without this test column 64 would become column 0 of the
            // next row, or the index would leave the map.
            if (n[0] < 0 || n[1] < 0 || n[0] >= kMapSide || n[1] >= kMapSide) continue;
            const int j = kMapSide * n[1] + n[0];
            if (map.cells[static_cast<size_t>(j)] == 0 && !seen[static_cast<size_t>(j)]) {
                seen[static_cast<size_t>(j)] = 1;
                todo.push_back(j);
            }
        }
    }
    int unreached = 0, lostC = -1, lostR = -1;
    // Without a start nothing was marked, and every open cell would be reported as cut off.
    for (int r = 0; start && r < kMapSide; ++r)
        for (int c = 0; c < kMapSide; ++c)
            if (map.At(c, r) == 0 && !seen[static_cast<size_t>(kMapSide * r + c)] && unreached++ == 0) {
                lostC = c;
                lostR = r;
            }
    if (unreached > 0)
        problems.push_back({lostC, lostR, "open cell " + cell(lostC, lostR) + " cannot be reached from (1, 1)" +
                                              more(unreached - 1)});
    // One flag for each value a byte can hold, because cells above the last picture still get this
    // far.
    bool used[256] = {};
    // Staying off the border keeps all four neighbours inside the map.
    for (int r = 1; r < kMapSide - 1; ++r)
        for (int c = 1; c < kMapSide - 1; ++c) {
            if (map.At(c, r) != 0) continue;
            used[map.At(c + 1, r)] = used[map.At(c - 1, r)] = true;
            used[map.At(c, r + 1)] = used[map.At(c, r - 1)] = true;
        }
    std::vector<int> unused;
    for (int v = 1; v <= kWallPictures; ++v)
        if (!used[v]) unused.push_back(v);
    if (unused.size() == 1) {
        problems.push_back({-1, -1, "wall picture " + std::to_string(unused[0]) + " faces no open cell"});
    } else if (!unused.empty()) {
        std::string list;
        // Pictures 3, 7 and 9 come out as "3, 7 and 9".
        for (size_t i = 0; i < unused.size(); ++i)
            list += (i == 0 ? "" : i + 1 == unused.size() ? " and " : ", ") + std::to_string(unused[i]);
        problems.push_back({-1, -1, "wall pictures " + list + " face no open cell"});
    }
    return problems;
}

std::vector<std::string> CheckMap(const WorldMap& map) {
    std::vector<std::string> texts;
    for (MapProblem& p : FindMapProblems(map)) texts.push_back(std::move(p.text));
    return texts;
}

} // namespace dataset
