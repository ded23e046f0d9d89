// Ray casting over the wall grids.
//
// A ray is walked twice: CastXWalls visits the x-lines (x = 0, 64, ..., 4096)
// that it crosses and reads xzWalls, CastYWalls visits the y-lines and reads
// yzWalls.  Crossings are 16.16 fixed point; each walk fixes its step and
// slope increment before it starts, so a pass is two bounds tests, one grid
// read and two additions.  CastView turns the two hits of each of the 240
// view columns into a ColumnRecord; RenderView draws the records and the face.
//
// Both walks stop as soon as the ray leaves the square 0..4096 on either
// axis, which bounds every grid index to 0..4160, inside the 4225 bytes of a
// grid, wherever the ray starts (also from positions outside the world).
// Sums that a table of foreign values could overflow are formed as 32-bit
// wrapping additions, which for the tables of tables.dat never wrap.

#include "mazewalk/raycast.h"

#include <cstdio>
#include <cstdlib>

#include "mazewalk/draw.h"
#include "mazewalk/vga.h"

namespace {

constexpr int32_t kWorldFixed = int32_t{kWorldSize} << 16;   // 4096.0 in 16.16
constexpr int kCellShift = 6;                                // 64 units a cell
constexpr int32_t kCellMask = kCellSize - 1;
constexpr int kSecShift = 14;                                // secTable, cscTable
constexpr int kFishEyeShift = 20;                            // fishEyeTable
constexpr int64_t kFishEyeHalf = int64_t{1} << (kFishEyeShift - 1);
constexpr int32_t kNoWall = 0x7FFFFFFF;

int32_t Add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t Neg32(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

// A coordinate in 16.16, as the 32-bit shift of the machine forms it.
int32_t ToFixed(WorldCoord v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(v)) << 16);
}

// The 16-bit difference of two coordinates times a table entry, kept to
// 32 bits.
int32_t Product32(int32_t line, WorldCoord origin, int32_t entry) {
    const int16_t diff = static_cast<int16_t>(line - origin);
    return static_cast<int32_t>(static_cast<int64_t>(diff) * entry);
}

#ifndef NDEBUG
[[noreturn]] void GridIndexFault(const char* walk, int32_t index, int32_t line, int32_t cross) {
    std::fprintf(stderr, "%s: grid index %d outside 0..%d (line %d, crossing %d/65536)\n", walk,
                 index, kWallGridBytes - 1, line, cross);
    std::abort();
}
#endif

} // namespace

uint8_t CastXWalls(WorldCoord x, WorldCoord y, Angle a) {
    int32_t lineX = x & ~kCellMask;
    int32_t inc = tanStepTable[a];
    int32_t stepX;
    if (a >= kAngle90 && a <= kAngle270) {          // toward -x: the line at or behind x
        stepX = -kCellSize;
        inc = Neg32(inc);
    } else {                                        // toward +x: the line strictly ahead
        lineX += kCellSize;
        stepX = kCellSize;
    }
    int32_t yy = Add32(ToFixed(y), Product32(lineX, x, tanTable[a]));
    const uint8_t* const grid = xzWalls;
    for (;;) {
        if (lineX < 0 || lineX > kWorldSize) return 0;
        if (yy < 0 || yy > kWorldFixed) return 0;
        const int32_t index = ((yy >> 16) & ~kCellMask) + (lineX >> kCellShift);
#ifndef NDEBUG
        if (index < 0 || index >= kWallGridBytes) GridIndexFault("CastXWalls", index, lineX, yy);
#endif
        const uint8_t cell = grid[index];
        if (cell != 0) {
            xzHitX = static_cast<int16_t>(lineX);
            xzHitY = yy;
            return cell;
        }
        lineX += stepX;
        yy = Add32(yy, inc);
    }
}

uint8_t CastYWalls(WorldCoord x, WorldCoord y, Angle a) {
    int32_t lineY = y & ~kCellMask;
    int32_t inc = cotStepTable[a];
    int32_t stepY;
    if (a >= kAngle180) {                           // toward -y
        stepY = -kCellSize;
        inc = Neg32(inc);
    } else {                                        // toward +y
        lineY += kCellSize;
        stepY = kCellSize;
    }
    int32_t xx = Add32(ToFixed(x), Product32(lineY, y, cotTable[a]));
    const uint8_t* const grid = yzWalls;
    for (;;) {
        if (lineY < 0 || lineY > kWorldSize) return 0;
        if (xx < 0 || xx > kWorldFixed) return 0;
        const int32_t index = lineY + (xx >> (16 + kCellShift));
#ifndef NDEBUG
        if (index < 0 || index >= kWallGridBytes) GridIndexFault("CastYWalls", index, lineY, xx);
#endif
        const uint8_t cell = grid[index];
        if (cell != 0) {
            yzHitY = static_cast<int16_t>(lineY);
            yzHitX = xx;
            return cell;
        }
        lineY += stepY;
        xx = Add32(xx, inc);
    }
}

void CastView() {
    const WorldCoord x = playerX;
    const WorldCoord y = playerY;
    int a = playerAngle - kViewWidth / 2;
    if (a < 0) a += kAngles;
    int16_t farthest = 0;

    for (int c = 0; c < kViewWidth; ++c) {
        int32_t dist = kNoWall;
        uint8_t cell = 0;
        int16_t tex = 0;
        bool hit = false;

        if (a != kAngle90 && a != kAngle270) {
            cell = CastXWalls(x, y, static_cast<Angle>(a));
            if (cell != 0) {
                hit = true;
                tex = static_cast<int16_t>((xzHitY >> 16) & kCellMask);
                if (xzHitX < x) tex = static_cast<int16_t>(kCellMask - tex);
                dist = Product32(xzHitX, x, secTable[a]) >> kSecShift;
            }
        }
        if (a != 0 && a != kAngle180) {
            const uint8_t cell2 = CastYWalls(x, y, static_cast<Angle>(a));
            if (cell2 != 0) {
                hit = true;
                int16_t tex2 = static_cast<int16_t>((yzHitX >> 16) & kCellMask);
                if (yzHitY > y) tex2 = static_cast<int16_t>(kCellMask - tex2);
                const int32_t dist2 = Product32(yzHitY, y, cscTable[a]) >> kSecShift;
                if (dist2 < dist) {   // on a tie the x-line hit stays
                    dist = dist2;
                    cell = cell2;
                    tex = tex2;
                }
            }
        }

        ColumnRecord& record = columnRecords[c];
        if (hit) {
            // Perpendicular distance, rounded to the nearest world unit.
            int64_t d = (static_cast<int64_t>(dist) * fishEyeTable[c] + kFishEyeHalf) >> kFishEyeShift;
            if (d < kMinDistance) d = kMinDistance;
            if (d > kMaxDistance) d = kMaxDistance;
            record.bitmap = static_cast<int16_t>(cell & 63);
            record.textureColumn = tex;
            record.distance = static_cast<int16_t>(d);
        } else {
            // The ray left the world without meeting a wall (a map whose
            // border is open): bitmap 0 shows ceiling and floor only, as far
            // away as a wall can be.
            record.bitmap = 0;
            record.textureColumn = 0;
            record.distance = kMaxDistance;
        }
        if (record.distance > farthest) farthest = record.distance;

        if (++a == kAngles) a = 0;
    }
    maxDistance = farthest;
}

void RenderView() {
    CastView();
    DrawView();
    const int16_t face = faceIndex;
    BlitToScreen(faceBitmaps[face], kFaceScreenX, kFaceScreenY, kFaceWidth, kFaceHeight);
}
