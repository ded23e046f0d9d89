// The world map: a 64x64 grid of cell values (0 open floor, 1..16 a wall
// showing that wall picture), its generator and the rules a walkable map
// keeps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dataset {

constexpr int kMapSide = 64;
constexpr int kMapCellCount = kMapSide * kMapSide;
constexpr uint32_t kDefaultSeed = 1;

struct WorldMap {
    std::array<uint8_t, kMapCellCount> cells{};   // cell (c, r) at 64 r + c

    uint8_t& At(int c, int r) { return cells[static_cast<size_t>(kMapSide * r + c)]; }
    uint8_t At(int c, int r) const { return cells[static_cast<size_t>(kMapSide * r + c)]; }
};

// A maze for `seed`: rooms (some with pillars), long straight galleries and
// winding corridors between them, every open cell reachable from the start
// cell (1, 1), which opens east into a long view.  Walls take their picture
// from the district or room they face; dead ends end at a door.  Throws
// std::logic_error if the result breaks a rule (a fault of the generator).
WorldMap GenerateMaze(uint32_t seed);

// A rule a map breaks, in words, and the cell it is seen at ((column, row)
// of the first cell that breaks it; -1, -1 for a rule of the whole map).
// `rule` is false for a problem of the text itself (a word that is no cell
// value, a count other than 4096), which no painting of cells can have.
struct MapProblem {
    int column = -1;
    int row = -1;
    std::string text;
    bool rule = true;
};

// The rules every map of the set keeps; one problem for each rule broken
// (the first cell that breaks it, and how many more), every rule checked;
// empty when the map is sound:
// - every value within 0..16;
// - every border cell a wall;
// - cell (1, 1) open, and looking along +x from the start point (96, 96)
//   the first wall is more than 48 units away (cell (2, 1) open);
// - every open cell reachable from (1, 1) through open cells (this and the
//   room ahead are measured from the start: not checked when it is a wall);
// - each of the sixteen wall pictures on at least one wall cell that faces
//   an open cell (a rule of the whole map: no cell).
std::vector<MapProblem> FindMapProblems(const WorldMap& map);

// The same problems' words alone.
std::vector<std::string> CheckMap(const WorldMap& map);

// The map as world.map holds it: 64 lines of 64 two-digit hexadecimal
// values separated by blanks.
std::string FormatMap(const WorldMap& map);

// Reads world.map text, hexadecimal numbers separated by white space, into
// `map` as the viewer reads it: the cells in row order, those after a word
// that is not a number or past the end of the text left open floor, the
// numbers after the 4096th ignored.  Returns what keeps the text from being
// a map of the set, a problem each: the first word that is not a
// hexadecimal cell value of 0..ff (and how many more; quoted printable),
// a count of numbers other than 4096, then the rules of FindMapProblems on
// the cells as read.  Empty when the text is a sound map.
std::vector<MapProblem> ReadMapText(const std::string& text, WorldMap* map);

} // namespace dataset
