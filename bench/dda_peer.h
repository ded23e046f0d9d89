// The peer of the viewer's cast in the benchmarks: a ray caster as the
// common tutorials write one.  Per view column a float ray steps cell by
// cell through the 64x64 map (a digital differential analyser: whichever of
// the next x-line and the next y-line is nearer), stops at the first wall
// cell, and records the wall's bitmap, its texture column (of 64) and its
// perpendicular distance, as the viewer's ColumnRecord holds them.  The view
// is the viewer's: 240 rays a quarter degree apart, centred on the angle.
#pragma once

#include <cmath>
#include <cstdint>

#include "mazewalk/mazewalk.h"

namespace dda_peer {

struct Caster {
    float cosine[kAngles];
    float sine[kAngles];
    float fishEye[kViewWidth];   // cos of each column's angle off the view's axis

    Caster() {
        for (int a = 0; a < kAngles; ++a) {
            const double r = a * 2.0 * 3.14159265358979323846 / kAngles;
            cosine[a] = static_cast<float>(std::cos(r));
            sine[a] = static_cast<float>(std::sin(r));
        }
        for (int c = 0; c < kViewWidth; ++c)
            fishEye[c] = static_cast<float>(std::cos((c - kViewWidth / 2) * 2.0 * 3.14159265358979323846 / kAngles));
    }

    // cells: 64 x 64, cell (column, row) at 64 row + column, 0 open.
    void CastView(const uint8_t* cells, float px, float py, int angle, ColumnRecord* records) const {
        const float posX = px / kCellSize;   // in cells
        const float posY = py / kCellSize;
        int a = angle - kViewWidth / 2;
        if (a < 0) a += kAngles;
        for (int c = 0; c < kViewWidth; ++c) {
            const float dirX = cosine[a];
            const float dirY = sine[a];
            int mapX = static_cast<int>(posX);
            int mapY = static_cast<int>(posY);
            const float deltaX = dirX == 0 ? 1e30f : std::fabs(1 / dirX);
            const float deltaY = dirY == 0 ? 1e30f : std::fabs(1 / dirY);
            int stepX, stepY;
            float sideX, sideY;
            if (dirX < 0) {
                stepX = -1;
                sideX = (posX - mapX) * deltaX;
            } else {
                stepX = 1;
                sideX = (mapX + 1.0f - posX) * deltaX;
            }
            if (dirY < 0) {
                stepY = -1;
                sideY = (posY - mapY) * deltaY;
            } else {
                stepY = 1;
                sideY = (mapY + 1.0f - posY) * deltaY;
            }
            int side = 0;
            uint8_t cell = 0;
            for (;;) {
                if (sideX < sideY) {
                    sideX += deltaX;
                    mapX += stepX;
                    side = 0;
                } else {
                    sideY += deltaY;
                    mapY += stepY;
                    side = 1;
                }
                if (mapX < 0 || mapX >= kMapCells || mapY < 0 || mapY >= kMapCells) break;
                cell = cells[kMapCells * mapY + mapX];
                if (cell != 0) break;
            }
            const float along = side == 0 ? sideX - deltaX : sideY - deltaY;   // in cells
            float wallX = side == 0 ? posY + along * dirY : posX + along * dirX;
            wallX -= std::floor(wallX);
            int tex = static_cast<int>(wallX * 64);
            if ((side == 0 && dirX < 0) || (side == 1 && dirY > 0)) tex = 63 - tex;
            int d = static_cast<int>(along * kCellSize * fishEye[c] + 0.5f);
            if (d < kMinDistance) d = kMinDistance;
            if (d > kMaxDistance || cell == 0) d = kMaxDistance;
            records[c] = {static_cast<int16_t>(cell & 63), static_cast<int16_t>(tex & 63), static_cast<int16_t>(d)};
            if (++a == kAngles) a = 0;
        }
    }
};

} // namespace dda_peer
