// The places the frame benchmark renders from lie in open cells of the
// shipped maze (a place inside a wall measures a frame nobody sees) and
// inside the border of the open room.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench/frame_places.h"

namespace {

TEST(BenchPlaces, EveryPlaceLiesInAnOpenCell) {
    std::ifstream in(MAZEWALK_DATA_DIR "/world.map");
    ASSERT_TRUE(in.good()) << MAZEWALK_DATA_DIR "/world.map";
    std::vector<unsigned long> cells;
    for (std::string word; in >> word && cells.size() < 4096;) cells.push_back(std::stoul(word, nullptr, 16));
    ASSERT_EQ(cells.size(), 4096u);
    for (const frame_places::Place& p : frame_places::kPlaces) {
        const int column = p.x / 64, row = p.y / 64;
        ASSERT_TRUE(column >= 1 && column <= 62 && row >= 1 && row <= 62)
            << "(" << p.x << ", " << p.y << ") is not inside the room's border";
        EXPECT_EQ(cells[static_cast<size_t>(64 * row + column)], 0u)
            << "(" << p.x << ", " << p.y << ") lies in a wall cell of the maze";
    }
}

} // namespace
