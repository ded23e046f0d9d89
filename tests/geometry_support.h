// Helpers of the geometry tests (tables, ray casting, world map): loading
// the build's tables.dat and wall grids with guard bytes around them.
// Scratch directories, files and the child process that shows what a piece
// of code prints and how it ends come from test_support.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mazewalk/mazewalk.h"
#include "mazewalk/tables.h"
#include "tests/test_support.h"

namespace geo_test {

using test_support::RunInChild;
using test_support::ScopedCwd;
using test_support::ScratchDir;
using test_support::WriteFile;
using ChildResult = test_support::ProcessResult;

// Where a column's ray met a wall, as a plain cast finds it: the wall
// cell's value (0: no wall), the grid line it lies on (x for an x-line,
// y for a y-line) and the crossing on that line in 16.16.
struct WallHit {
    uint8_t cell = 0;
    int32_t line = 0;
    int32_t cross = 0;
};

// Column `column` of the view at angle `a`, from the walks' hits as the
// plain algorithm combines them: each walk unless the angle skips it
// (nullptr), the nearer hit (the x-line's on a tie), the texture column
// mirrored on the far sides, the perpendicular distance in 32 bits, the
// fish-eye product rounded and clamped to 10..2047.  A column that meets
// no wall is { 0, 0, 2047 }.  *farthest keeps the largest distance.
inline ColumnRecord PlainRecord(int column, int a, int px, int py, const WallHit* x, const WallHit* y,
                                int* farthest) {
    auto product = [](int32_t line, int origin, int32_t entry) {
        return static_cast<int32_t>(static_cast<uint32_t>(
            static_cast<uint64_t>(int64_t{static_cast<int16_t>(line - origin)} * entry)));
    };
    int32_t dist = 0x7FFFFFFF;
    uint8_t cell = 0;
    int tex = 0;
    if (x != nullptr && x->cell != 0) {
        cell = x->cell;
        tex = (x->cross >> 16) & 63;
        if (x->line < px) tex = 63 - tex;
        dist = product(x->line, px, secTable[a]) >> 14;
    }
    if (y != nullptr && y->cell != 0) {
        int tex2 = (y->cross >> 16) & 63;
        if (y->line > py) tex2 = 63 - tex2;
        const int32_t dist2 = product(y->line, py, cscTable[a]) >> 14;
        if (dist2 < dist) {
            dist = dist2;
            cell = y->cell;
            tex = tex2;
        }
    }
    int64_t d = 2047;
    if (cell != 0) {
        d = (int64_t{dist} * fishEyeTable[column] + 0x80000) >> 20;
        if (d < 10) d = 10;
        if (d > 2047) d = 2047;
    } else {
        tex = 0;
    }
    if (d > *farthest) *farthest = static_cast<int>(d);
    return {static_cast<int16_t>(cell & 63), static_cast<int16_t>(tex), static_cast<int16_t>(d)};
}

// Releases the eight trigonometric tables, so that a test can load again.
inline void FreeTrigTables() {
    for (int32_t** table : {&sinTable, &fishEyeTable, &tanTable, &cotTable, &secTable, &cscTable,
                            &tanStepTable, &cotStepTable}) {
        std::free(*table);
        *table = nullptr;
    }
}

// The tables that the build wrote into its data directory.
inline void LoadBuildTables() {
    FreeTrigTables();
    ScopedCwd cwd(MAZEWALK_DATA_DIR);
    ASSERT_TRUE(cwd.entered()) << MAZEWALK_DATA_DIR;
    ASSERT_EQ(LoadTrigTables(), 1) << "tables.dat of " << MAZEWALK_DATA_DIR;
}

// Both wall grids, each inside a buffer whose bytes before and after the
// grid's 4225 hold kGuard: a read outside a grid comes back as a wall of
// value kGuard.  The grids are installed in xzWalls and yzWalls while the
// object lives.
class GuardedGrids {
public:
    static constexpr uint8_t kGuard = 0xEE;
    static constexpr int kGuardBytes = 8192;

    GuardedGrids()
        : xz_(2 * kGuardBytes + kWallGridBytes, kGuard), yz_(2 * kGuardBytes + kWallGridBytes, kGuard) {
        for (int i = 0; i < kWallGridBytes; ++i) xz_[kGuardBytes + i] = yz_[kGuardBytes + i] = 0;
        xzWalls = xz_.data() + kGuardBytes;
        yzWalls = yz_.data() + kGuardBytes;
    }
    ~GuardedGrids() {
        xzWalls = nullptr;
        yzWalls = nullptr;
    }
    GuardedGrids(const GuardedGrids&) = delete;
    GuardedGrids& operator=(const GuardedGrids&) = delete;

    // A wall cell (column c, row r): its four sides, as the map loader marks
    // them.
    GuardedGrids& Wall(int c, int r, uint8_t v) {
        const int i = 64 * r + c;
        xzWalls[i] = v;
        xzWalls[i + 1] = v;
        yzWalls[i] = v;
        yzWalls[i + 64] = v;
        return *this;
    }
    // Every border cell a wall of value v, in the loader's row order.
    GuardedGrids& Border(uint8_t v) {
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 64; ++c)
                if (r == 0 || r == 63 || c == 0 || c == 63) Wall(c, r, v);
        return *this;
    }

private:
    std::vector<uint8_t> xz_;
    std::vector<uint8_t> yz_;
};

} // namespace geo_test
