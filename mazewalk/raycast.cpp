// Ray casting over the wall grids.
//
// A ray is walked twice: CastXWalls visits the x-lines (x = 0, 64, ..., 4096)
// that it crosses and reads xzWalls, CastYWalls visits the y-lines and reads
// yzWalls.  Crossings are 16.16 fixed point; each walk fixes its step and
// slope increment before it starts, so a pass is two bounds tests, one grid
// read and two additions.  CastView turns the two hits of each of the 240
// view columns into a ColumnRecord, with the walks inlined into its column
// loop; RenderView draws the records and the face.
//
// Both walks stop as soon as the ray leaves the square 0..4096 on either
// axis, which bounds every grid index to 0..4160, inside the 4225 bytes of a
// grid, wherever the ray starts (also from positions outside the world).
// Sums that a table of foreign values could overflow are formed as 32-bit
// wrapping additions, which for the tables of tables.dat never wrap.

#include "mazewalk/raycast.h"

#include <cstdint>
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

// How many lines a walk from `line` visits in first..last (0..4096 unless
// the view's cast narrows it, see LinesThatCanWin) before it leaves that
// range: a walk stops at the first line outside it.
inline int32_t LinesWithin(int32_t line, bool towardMinus, int32_t first, int32_t last) {
    if (line < first || line > last) return 0;
    return ((towardMinus ? line - first : last - line) >> kCellShift) + 1;
}

// Behind an x-hit this close the y-walk has few lines left to save, fewer
// than the cut costs to find.
constexpr int32_t kCutFrom = 4 * kCellSize;

// Where the y-walk of a column may stop, given the x-walk's hit: at the
// first y-line past the crossing's y (in the walk's direction), when its
// length along the ray, ((line - y) times csc) shifted right by 14, is
// already no shorter than the x-hit's, `distX`.  A walk meets its lines in
// order, and every later line is at least as long, provided the length
// grows along the walk and its 32-bit product never wraps (|line - y| is at
// most 4096 inside the world): only then is the walk cut, so that a walk cut
// short finds a wall exactly when its full walk would find one shorter than
// the x-hit (a tie goes to the x-line).  *first..*last keep the lines the
// walk may still visit.
[[gnu::always_inline]] inline void CutYWalk(WorldCoord y, int32_t csc, bool towardMinusY, int32_t crossY,
                                            int32_t distX, int32_t* first, int32_t* last) {
    constexpr int32_t kProductLimit = INT32_MAX / kWorldSize;
    if (y < 0 || y > kWorldSize || csc > kProductLimit || csc < -kProductLimit) return;
    if (towardMinusY ? csc > 0 : csc < 0) return;          // the length shrinks along the walk
    const int32_t hitRow = (crossY >> 16) & ~kCellMask;    // crossY is within 0..4096.0
    const int32_t cut = towardMinusY ? hitRow : hitRow + kCellSize;
    if (cut > kWorldSize || (Product32(cut, y, csc) >> kSecShift) < distX) return;
    if (towardMinusY) {
        *first = cut + kCellSize;
    } else {
        *last = cut - kCellSize;
    }
}

// The walk across the x-lines from (x, y): the cell value of the first wall,
// or 0 when the ray leaves the world first.  On a hit *line is the x of the
// line and *cross the y of the crossing (16.16).  The grid and the two table
// entries come in as arguments, so that the view's cast keeps them in
// registers.
[[gnu::always_inline]] inline uint8_t WalkXLines(const uint8_t* grid, int32_t tan, int32_t tanStep,
                                                 bool towardMinusX, WorldCoord x, WorldCoord y,
                                                 int32_t* line, int32_t* cross,
                                                 int32_t first = 0, int32_t last = kWorldSize) {
    int32_t lineX = x & ~kCellMask;
    int32_t inc = tanStep;
    int32_t stepX;
    if (towardMinusX) {                 // the first line is at or behind x
        stepX = -kCellSize;
        inc = Neg32(inc);
    } else {                            // the first line is strictly ahead
        lineX += kCellSize;
        stepX = kCellSize;
    }
    int32_t yy = Add32(ToFixed(y), Product32(lineX, x, tan));
    // Inside the range the line is counted by its number (lineX / 64), and
    // the crossing, once tested, is not negative: the grid index is formed
    // in unsigned arithmetic.
    uint32_t column = static_cast<uint32_t>(lineX) >> kCellShift;
    const uint32_t columnStep = stepX < 0 ? ~0u : 1u;
    for (int32_t lines = LinesWithin(lineX, towardMinusX, first, last); lines > 0; --lines) {
        if (yy < 0 || yy > kWorldFixed) return 0;
        const uint32_t index = ((static_cast<uint32_t>(yy) >> 16) & ~static_cast<uint32_t>(kCellMask)) + column;
#ifndef NDEBUG
        if (index >= kWallGridBytes)
            GridIndexFault("CastXWalls", static_cast<int32_t>(index), static_cast<int32_t>(column) * kCellSize, yy);
#endif
        const uint8_t cell = grid[index];
        if (cell != 0) {
            *line = static_cast<int32_t>(column) * kCellSize;
            *cross = yy;
            return cell;
        }
        column += columnStep;
        yy = Add32(yy, inc);
    }
    return 0;
}

// The same across the y-lines: *line is the y of the line, *cross the x of
// the crossing.
[[gnu::always_inline]] inline uint8_t WalkYLines(const uint8_t* grid, int32_t cot, int32_t cotStep,
                                                 bool towardMinusY, WorldCoord x, WorldCoord y,
                                                 int32_t* line, int32_t* cross,
                                                 int32_t first = 0, int32_t last = kWorldSize) {
    int32_t lineY = y & ~kCellMask;
    int32_t inc = cotStep;
    int32_t stepY;
    if (towardMinusY) {
        stepY = -kCellSize;
        inc = Neg32(inc);
    } else {
        lineY += kCellSize;
        stepY = kCellSize;
    }
    int32_t xx = Add32(ToFixed(x), Product32(lineY, y, cot));
    for (int32_t lines = LinesWithin(lineY, towardMinusY, first, last); lines > 0; --lines) {
        if (xx < 0 || xx > kWorldFixed) return 0;
        const uint32_t index = static_cast<uint32_t>(lineY) + (static_cast<uint32_t>(xx) >> (16 + kCellShift));
#ifndef NDEBUG
        if (index >= kWallGridBytes) GridIndexFault("CastYWalls", static_cast<int32_t>(index), lineY, xx);
#endif
        const uint8_t cell = grid[index];
        if (cell != 0) {
            *line = lineY;
            *cross = xx;
            return cell;
        }
        lineY += stepY;
        xx = Add32(xx, inc);
    }
    return 0;
}

bool TowardMinusX(int a) { return a >= kAngle90 && a <= kAngle270; }
bool TowardMinusY(int a) { return a >= kAngle180; }

// What the cast of one frame holds fixed, and what it gathers column by
// column.
struct ViewCast {
    WorldCoord x, y;
    const uint8_t* xz;
    const uint8_t* yz;
    const int32_t* tan;
    const int32_t* tanStep;
    const int32_t* cot;
    const int32_t* cotStep;
    const int32_t* sec;
    const int32_t* csc;
    const int32_t* fishEye;
    int16_t farthest;
};

// Column c, casting along angle a: both walks (each unless it is skipped at
// an axis angle), the nearer hit, its record.  Inlined with constant
// directions into the runs of CastView.
[[gnu::always_inline]] inline void CastColumn(ViewCast& v, int c, int a, bool minusX, bool minusY,
                                              bool walkX, bool walkY) {
    int32_t xLine = 0, xCross = 0, yLine = 0, yCross = 0;
    uint8_t cellX = 0, cellY = 0;
    // Length along the ray of each hit, and the texture column that the
    // face shows there: flipped so that every face runs left to right as
    // seen in the view.
    int32_t distX = kNoWall, distY = kNoWall;
    int16_t texX = 0, texY = 0;
    if (walkX) cellX = WalkXLines(v.xz, v.tan[a], v.tanStep[a], minusX, v.x, v.y, &xLine, &xCross);
    if (cellX != 0) {
        // Toward -x the line met may be the player's own, which is not
        // flipped (distance 0).
        distX = Product32(xLine, v.x, v.sec[a]) >> kSecShift;
        texX = static_cast<int16_t>(((xCross >> 16) & kCellMask) ^ (minusX && xLine < v.x ? kCellMask : 0));
    }
    if (walkY) {
        // The y-walk goes only as far as a hit could still be shorter than
        // the x-hit (a tie goes to the x-line).
        int32_t first = 0, last = kWorldSize;
        if (cellX != 0 && distX > kCutFrom) CutYWalk(v.y, v.csc[a], minusY, xCross, distX, &first, &last);
        cellY = WalkYLines(v.yz, v.cot[a], v.cotStep[a], minusY, v.x, v.y, &yLine, &yCross, first, last);
    }
    if (cellY != 0) {
        // Toward +y the line met always lies beyond the player, so every
        // such face is flipped.
        distY = Product32(yLine, v.y, v.csc[a]) >> kSecShift;
        texY = static_cast<int16_t>(((yCross >> 16) & kCellMask) ^ (minusY ? 0 : kCellMask));
    }
    // The nearer hit; on a tie the x-line hit stays.
    const bool useY = distY < distX;
    const int32_t dist = useY ? distY : distX;
    const uint8_t cell = useY ? cellY : cellX;
    const int16_t tex = useY ? texY : texX;

    // Perpendicular distance, rounded to the nearest world unit.  A ray that
    // left the world without meeting a wall (a map whose border is open)
    // gets bitmap 0, texture column 0 and the farthest distance: DrawView
    // shows ceiling and floor there.
    int64_t d = (static_cast<int64_t>(dist) * v.fishEye[c] + kFishEyeHalf) >> kFishEyeShift;
    if (d < kMinDistance) d = kMinDistance;
    if (d > kMaxDistance || cell == 0) d = kMaxDistance;   // cell 0: whatever the tables hold
    ColumnRecord& record = columnRecords[c];
    record.bitmap = static_cast<int16_t>(cell & 63);
    record.textureColumn = tex;
    record.distance = static_cast<int16_t>(d);
    if (d > v.farthest) v.farthest = static_cast<int16_t>(d);
}

// Columns c to c + n - 1, along angles a to a + n - 1, all strictly inside
// one quadrant, so that both walks run and their directions are fixed.
[[gnu::always_inline]] inline void CastRun(ViewCast& v, int c, int n, int a, bool minusX, bool minusY) {
    for (int i = 0; i < n; ++i) CastColumn(v, c + i, a + i, minusX, minusY, true, true);
}

} // namespace

uint8_t CastXWalls(WorldCoord x, WorldCoord y, Angle a) {
    int32_t line, cross;
    const uint8_t cell = WalkXLines(xzWalls, tanTable[a], tanStepTable[a], TowardMinusX(a), x, y, &line, &cross);
    if (cell != 0) {
        xzHitX = static_cast<int16_t>(line);
        xzHitY = cross;
    }
    return cell;
}

uint8_t CastYWalls(WorldCoord x, WorldCoord y, Angle a) {
    int32_t line, cross;
    const uint8_t cell = WalkYLines(yzWalls, cotTable[a], cotStepTable[a], TowardMinusY(a), x, y, &line, &cross);
    if (cell != 0) {
        yzHitY = static_cast<int16_t>(line);
        yzHitX = cross;
    }
    return cell;
}

namespace {

// The hit globals as the casts of a whole view leave them: the hit of the
// last column whose walk met a wall, found by casting again from the last
// column backwards; `end` is the angle after the last column's.
void SetLastHits(WorldCoord x, WorldCoord y, int end) {
    bool xDone = false, yDone = false;
    int a = end;
    for (int c = kViewWidth - 1; c >= 0 && !(xDone && yDone); --c) {
        if (--a < 0) a = kAngles - 1;
        if (!xDone && a != kAngle90 && a != kAngle270) xDone = CastXWalls(x, y, static_cast<Angle>(a)) != 0;
        if (!yDone && a != 0 && a != kAngle180) yDone = CastYWalls(x, y, static_cast<Angle>(a)) != 0;
    }
}

} // namespace

// Both walks of every column, as CastXWalls and CastYWalls run them; the hit
// globals end the frame as if the two casts had been called column by
// column.  The 240 angles of a view span less than a quadrant, so they fall
// into at most two runs strictly inside a quadrant, where the directions of
// both walks are fixed, and at most one axis angle, where one walk is
// skipped.
void CastView() {
    ViewCast v{playerX, playerY, xzWalls, yzWalls, tanTable, tanStepTable, cotTable, cotStepTable,
               secTable, cscTable, fishEyeTable, 0};
    int a = playerAngle - kViewWidth / 2;
    if (a < 0) a += kAngles;
    int c = 0;
    while (c < kViewWidth) {
        const int inQuadrant = a % kAngle90;
        if (inQuadrant == 0) {
            // 0 and 720 skip the y-walk, 360 and 1080 the x-walk.
            const bool xAxis = a == 0 || a == kAngle180;
            CastColumn(v, c, a, TowardMinusX(a), TowardMinusY(a), xAxis, !xAxis);
            ++c;
            if (++a == kAngles) a = 0;
            continue;
        }
        int n = kAngle90 - inQuadrant;
        if (n > kViewWidth - c) n = kViewWidth - c;
        switch (a / kAngle90) {
        case 0: CastRun(v, c, n, a, false, false); break;
        case 1: CastRun(v, c, n, a, true, false); break;
        case 2: CastRun(v, c, n, a, true, true); break;
        default: CastRun(v, c, n, a, false, true); break;
        }
        c += n;
        a += n;
        if (a == kAngles) a = 0;
    }
    maxDistance = v.farthest;
    SetLastHits(v.x, v.y, a);
}

void RenderView() {
    CastView();
    DrawView();
    const int16_t face = faceIndex;
    BlitToScreen(faceBitmaps[face], kFaceScreenX, kFaceScreenY, kFaceWidth, kFaceHeight);
}
