// The control loop: one pass per frame reads currentKey, applies at most one
// action (a step, a turn or a change of scale) and draws the frame.  Before
// every step ProbeMove casts one ray along the direction of motion; a wall
// within 48 units blocks the step or leaves only the component that slides
// along it.  No pacing, no floating point, no allocation.
//
// The probe ray does not always see the wall that the step itself would
// enter: the step is the floored cosine and sine, not quite the ray's
// direction, and a ray from a grid line or an exact grid corner can pass a
// cell it enters.  So the move that the probes leave is checked once more
// against the cells: one that would end inside a wall cell is refused (see
// MovePlayer).  Moves that end in an open cell are exactly the probes' moves.

#include "mazewalk/control.h"

#include <cstdint>

#include "mazewalk/raycast.h"
#include "mazewalk/tables.h"

namespace {

constexpr uint8_t kKeyUp = 0x48;
constexpr uint8_t kKeyDown = 0x50;
constexpr uint8_t kKeyLeft = 0x4B;
constexpr uint8_t kKeyRight = 0x4D;
constexpr uint8_t kKeyPadMinus = 0x4A;
constexpr uint8_t kKeyPadPlus = 0x4E;
constexpr uint8_t kEscReleased = 0x81;

constexpr Angle kTurn = 24;                 // 6 degrees
constexpr int16_t kScaleStep = 1000;
constexpr int16_t kScaleMin = 1000;
constexpr int16_t kScaleMax = 20000;
constexpr int kStepShift = 12;              // step = sin/cos (1.0 = 65536) >> 12: 16 units
constexpr uint32_t kProbeReach = 48;        // world units
constexpr int kSecShift = 14;               // secTable, cscTable: 14 fraction bits
constexpr int kFishEyeShift = 20;           // fishEyeTable: 20 fraction bits
constexpr int64_t kFishEyeHalf = int64_t{1} << (kFishEyeShift - 1);

// (hit - origin) times a 14-bit secant, as the 32-bit signed product of a
// 16-bit difference, shifted right arithmetically.
int32_t RayLength(int16_t hit, int16_t origin, int32_t secant) {
    const int16_t diff = static_cast<int16_t>(hit - origin);
    const int32_t product = static_cast<int32_t>(static_cast<int64_t>(diff) * secant);
    return product >> kSecShift;
}

constexpr int kCellShift = 6;               // 64 units a cell

// True when cell (c, r) (0..63 each) is a wall cell as the wall grids show
// it: a wall on every one of its four sides.  The grids keep no cell values
// of their own; an open cell walled in on all four sides reads as a wall
// too, and can only be reached through an exact corner.
bool IsWallCell(int c, int r) {
    const int i = r * kMapCells + c;
    return xzWalls[i] != 0 && xzWalls[i + 1] != 0 && yzWalls[i] != 0 && yzWalls[i + kMapCells] != 0;
}

// True when the position (x, y), inside the world, lies in a wall cell other
// than the player's own: the cell is each coordinate divided by 64, so a
// point exactly on a wall's near grid line is inside it.  A move within the
// player's cell is never refused.
bool EntersWall(int32_t x, int32_t y) {
    const int c = x >> kCellShift, r = y >> kCellShift;
    if (c == (playerX >> kCellShift) && r == (playerY >> kCellShift)) return false;
    return IsWallCell(c, r);
}

// Moves the player by (sx, sy), the whole step or one of its slides as the
// probes left it.  Not at all when that would leave the world's 0..4095
// square (only possible on a map with open border cells).  A move that would
// end inside a wall cell is refused: a refused slide stays where it is (the
// probes already refused the step's other part); a refused whole step takes
// the slide that keeps only its y part when that ends in an open cell, else
// the one that keeps only its x part, else stays.  For a step that crosses
// one grid line into the wall only the slide along that wall's face ends in
// an open cell; the order (y part first, as for a wall across x) decides
// only a step that cuts past a corner.
void MovePlayer(int32_t sx, int32_t sy, bool wholeStep) {
    const int32_t x = playerX + sx;
    const int32_t y = playerY + sy;
    if (x < 0 || x >= kWorldSize || y < 0 || y >= kWorldSize) return;
    if (EntersWall(x, y)) {
        if (!wholeStep) return;
        if (!EntersWall(playerX, y)) {
            playerY = static_cast<WorldCoord>(y);
        } else if (!EntersWall(x, playerY)) {
            playerX = static_cast<WorldCoord>(x);
        }
        return;
    }
    playerX = static_cast<WorldCoord>(x);
    playerY = static_cast<WorldCoord>(y);
}

void Step(bool forward) {
    int16_t sx = static_cast<int16_t>(viewCos >> kStepShift);
    int16_t sy = static_cast<int16_t>(viewSin >> kStepShift);
    Angle d = playerAngle;
    if (!forward) {
        d = static_cast<Angle>(playerAngle + kAngle180);
        if (d >= kAngles) d = static_cast<Angle>(d - kAngles);
    }
    int16_t r = ProbeMove(playerX, playerY, d);
    const bool wholeStep = r == 0;
    if (r == 1) {   // a wall across x: keep the y component
        sx = 0;
        r = ProbeMove(playerX, playerY, d < kAngle180 ? kAngle90 : kAngle270);
    }
    if (r == 2) {   // a wall across y: keep the x component
        sy = 0;
        r = ProbeMove(playerX, playerY, (d > kAngle270 || d < kAngle90) ? 0 : kAngle180);
    }
    if (r != 0) return;
    if (forward) {
        MovePlayer(sx, sy, wholeStep);
    } else {
        MovePlayer(-sx, -sy, wholeStep);
    }
}

} // namespace

int16_t ProbeMove(WorldCoord x, WorldCoord y, Angle angle) {
    if (angle == 180 || angle == 540 || angle == 900 || angle == 1260) ++angle;
    int32_t best = INT32_MAX;
    int16_t code = 0;
    if (angle != kAngle90 && angle != kAngle270 && CastXWalls(x, y, angle) != 0) {
        best = RayLength(xzHitX, x, secTable[angle]);
        code = 1;
    }
    if (angle != 0 && angle != kAngle180 && CastYWalls(x, y, angle) != 0) {
        const int32_t dist = RayLength(yzHitY, y, cscTable[angle]);
        if (static_cast<uint32_t>(dist) < static_cast<uint32_t>(best)) {
            best = dist;
            code = 2;
        }
    }
    if (code != 0) {
        // The distance along the ray as the view's centre column measures it,
        // with the product kept whole (its low 32 bits alone would wrap for
        // walls 4096 or more units away and make them look close).
        const int64_t along =
            (static_cast<int64_t>(static_cast<uint32_t>(best)) * fishEyeTable[kViewWidth / 2] +
             kFishEyeHalf) >>
            kFishEyeShift;
        if (along > static_cast<int64_t>(kProbeReach)) code = 0;
    }
    return code;
}

void RunControlLoop() {
    for (;;) {
        if (currentKey == kEscReleased) return;
        switch (currentKey) {
        case kKeyUp:
            Step(true);
            break;
        case kKeyDown:
            Step(false);
            break;
        case kKeyLeft:
            playerAngle = static_cast<Angle>(playerAngle - kTurn);
            if (playerAngle < 0) playerAngle = static_cast<Angle>(playerAngle + kAngles);
            SetViewAngle(playerAngle);
            break;
        case kKeyRight:
            playerAngle = static_cast<Angle>(playerAngle + kTurn);
            if (playerAngle >= kAngles) playerAngle = static_cast<Angle>(playerAngle - kAngles);
            SetViewAngle(playerAngle);
            break;
        case kKeyPadMinus:
            wallScale = static_cast<int16_t>(wallScale - kScaleStep);
            if (wallScale < kScaleMin) wallScale = kScaleMin;
            BuildScaleTables();
            break;
        case kKeyPadPlus:
            wallScale = static_cast<int16_t>(wallScale + kScaleStep);
            if (wallScale > kScaleMax) wallScale = kScaleMax;
            BuildScaleTables();
            break;
        default:
            break;
        }
        RenderView();
        ++frameCount;
    }
}
