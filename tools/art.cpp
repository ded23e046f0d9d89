// The wall pictures by number, and their file names.

#include "tools/art.h"

#include <stdexcept>

#include "tools/art_walls.h"

namespace dataset {
namespace {

struct WallEntry {
    const char* name;
    ShadeMap (*draw)();
};

// The order must follow enum Wall, because number n is looked up at index n - 1: kWallDoor is 6,
// so "door" sits at index 5.
constexpr WallEntry kWalls[kWallPictures] = {
    {"brick", WallBrick},       {"stone", WallStoneBlocks}, {"planks", WallPlanks},
    {"metal", WallRivetedMetal}, {"tiles", WallTiles},      {"door", WallDoor},
    {"cobbles", WallCobbles},   {"marble", WallMarble},     {"books", WallBookshelf},
    {"grate", WallGrate},       {"pipes", WallPipes},       {"sandstone", WallSandstone},
    {"hazard", WallHazard},     {"banner", WallBanner},     {"rock", WallRock},
    {"window", WallWindow},
};

const WallEntry& Entry(int n) {
    // Numbers start at 1, so 0 and 17 both throw here, before the table is indexed.
    if (n < 1 || n > kWallPictures) throw std::out_of_range("no wall picture " + std::to_string(n));
    return kWalls[n - 1];
}

} // namespace

const char* WallName(int n) { return Entry(n).name; }

// Nothing is cached: each call runs the wall's draw function again and quantizes the resulting
// ShadeMap.
Picture DrawWall(int n) { return Entry(n).draw().Quantize(); }

} // namespace dataset
