// A small viewer set up in-process for tests: the tables the build wrote, a
// world built from a cell grid, wall pictures with known texels, the screen
// and the view buffer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "mazewalk/tables.h"
#include "platform/video.h"
#include "tests/geometry_support.h"
#include "tests/test_support.h"

namespace viewer_test {

// A 64x64 cell grid, every border cell a wall of value 1 unless cleared.
struct Cells {
    uint8_t v[64][64] = {};   // [row][column]
    explicit Cells(bool border = true) {
        if (!border) return;
        for (int i = 0; i < 64; ++i) v[0][i] = v[63][i] = v[i][0] = v[i][63] = 1;
    }
    Cells& Set(int column, int row, uint8_t value) {
        v[row][column] = value;
        return *this;
    }
};

// Writes the grid as a map file in a scratch directory and loads it.
inline void LoadCells(const Cells& cells) {
    const test_support::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string path = scratch.File("world.map");
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    for (int r = 0; r < 64; ++r) {
        for (int c = 0; c < 64; ++c) std::fprintf(f, "%x ", cells.v[r][c]);
        std::fputc('\n', f);
    }
    std::fclose(f);
    std::free(xzWalls);
    std::free(yzWalls);
    LoadWorldMap(path.c_str());
}

// Texel of wall n at texture column t, row y, as the test pictures hold it:
// rows are coded so that a screen pixel names its texel row.
inline uint8_t RowCodedTexel(int /*n*/, int /*t*/, int y) { return static_cast<uint8_t>(64 + y); }

// Fills wall slots 1..16 (column order) from texel(n, t, y).
template <class Texel>
void MakeWalls(Texel texel) {
    for (int n = 1; n < kWallSlots; ++n) {
        if (wallBitmaps[n] == nullptr) wallBitmaps[n] = static_cast<uint8_t*>(std::malloc(4096));
        for (int t = 0; t < 64; ++t)
            for (int y = 0; y < 64; ++y) wallBitmaps[n][64 * t + y] = texel(n, t, y);
    }
}

inline void SetUpScreen() {
    videoMemory = pc::VideoMemory();
    if (ScreenBuffer == nullptr) ScreenBuffer = static_cast<uint8_t*>(std::malloc(kViewBytes));
}

// Tables, scale 10000, screen, row-coded walls and an empty bordered world.
inline void SetUpViewer() {
    if (sinTable == nullptr) geo_test::LoadBuildTables();
    wallScale = 10000;
    BuildScaleTables();
    SetUpScreen();
    MakeWalls(RowCodedTexel);
    for (uint8_t*& face : faceBitmaps) face = nullptr;
    faceIndex = 0;
}

} // namespace viewer_test
