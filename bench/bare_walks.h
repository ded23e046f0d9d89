// The floor of the ray-casting benchmarks: the grid walks of a view's 480
// rays in full, with nothing recorded.  Each walk has the same first
// crossing, count of lines, crossing test, grid read and two additions per
// line as the viewer's walks, and ends at the first wall or at the edge of
// the world.
#pragma once

#include <cstdint>

#include "mazewalk/mazewalk.h"

namespace bare_walks {

inline uint8_t WalkX(WorldCoord x, WorldCoord y, int a) {
    int32_t lineX = x & ~63;
    int32_t inc = tanStepTable[a];
    int32_t step = 64;
    if (a >= 360 && a <= 1080) {
        step = -64;
        inc = -inc;
    } else {
        lineX += 64;
    }
    int32_t yy = y * 65536 + static_cast<int16_t>(lineX - x) * tanTable[a];
    const uint8_t* grid = xzWalls;
    if (lineX < 0 || lineX > 4096) return 0;
    int32_t lines = ((step < 0 ? lineX : 4096 - lineX) >> 6) + 1;
    uint32_t column = static_cast<uint32_t>(lineX) >> 6;
    const uint32_t columnStep = step < 0 ? ~0u : 1u;
    for (; lines > 0 && yy >= 0 && yy <= 0x10000000; --lines) {
        const uint8_t cell = grid[((static_cast<uint32_t>(yy) >> 16) & ~63u) + column];
        if (cell != 0) return cell;
        column += columnStep;
        yy += inc;
    }
    return 0;
}

inline uint8_t WalkY(WorldCoord x, WorldCoord y, int a) {
    int32_t lineY = y & ~63;
    int32_t inc = cotStepTable[a];
    int32_t step = 64;
    if (a >= 720) {
        step = -64;
        inc = -inc;
    } else {
        lineY += 64;
    }
    int32_t xx = x * 65536 + static_cast<int16_t>(lineY - y) * cotTable[a];
    const uint8_t* grid = yzWalls;
    if (lineY < 0 || lineY > 4096) return 0;
    for (int32_t lines = ((step < 0 ? lineY : 4096 - lineY) >> 6) + 1; lines > 0 && xx >= 0 && xx <= 0x10000000;
         --lines) {
        const uint8_t cell = grid[static_cast<uint32_t>(lineY) + (static_cast<uint32_t>(xx) >> 22)];
        if (cell != 0) return cell;
        lineY += step;
        xx += inc;
    }
    return 0;
}

// Both walks of the 240 columns of a view from (x, y) looking along angle,
// skipping the walk that an axis angle cannot meet; the sum of the cells met
// keeps the compiler from dropping them.
inline uint32_t BareWalks(WorldCoord x, WorldCoord y, int angle) {
    uint32_t found = 0;
    int a = angle - 120;
    if (a < 0) a += 1440;
    for (int c = 0; c < 240; ++c) {
        if (a != 360 && a != 1080) found += WalkX(x, y, a);
        if (a != 0 && a != 720) found += WalkY(x, y, a);
        if (++a == 1440) a = 0;
    }
    return found;
}

} // namespace bare_walks
