// The viewer's shared types and globals.  All state of the viewer lives in
// these globals: set up once at start-up, released together at shut-down.
// Each global is defined once, in globals.cpp, with its initial value.
#pragma once

#include <cstdint>

// ---- types ---------------------------------------------------------------

// Quarter degrees, 1440 to the full turn, kept in 0..1439: 0 along +x, 360
// along +y (the direction in which map rows grow), 720 along -x, 1080 along -y.
using Angle = int16_t;

// World units: a map cell is 64 square, the world 0..4095 on each axis.
using WorldCoord = int16_t;

constexpr int kAngles = 1440;
constexpr Angle kAngle90 = 360;
constexpr Angle kAngle180 = 720;
constexpr Angle kAngle270 = 1080;

constexpr int kCellSize = 64;
constexpr int kMapCells = 64;                        // cells per row and rows
constexpr int kWorldSize = kCellSize * kMapCells;    // 4096
constexpr int kWallGridBytes = (kMapCells + 1) * (kMapCells + 1);   // 4225

constexpr int kViewWidth = 240;
constexpr int kViewHeight = 120;
constexpr int kViewBytes = kViewWidth * kViewHeight; // 28800
constexpr int kViewScreenX = 20;
constexpr int kViewScreenY = 40;

constexpr int kFaces = 5;
constexpr int kFaceWidth = 50;
constexpr int kFaceHeight = 45;
constexpr int kFaceScreenX = 266;
constexpr int kFaceScreenY = 133;

constexpr int kWallSlots = 17;                       // slot 0 always empty
constexpr int kWallSize = 64;                        // wall pictures are 64x64

constexpr int kDistances = 2048;                     // heightTable, texStepTable
constexpr int16_t kMinDistance = 10;
constexpr int16_t kMaxDistance = 2047;

struct ColumnRecord {
    int16_t bitmap;         // slot of wallBitmaps
    int16_t textureColumn;  // 0..63
    int16_t distance;       // 10..2047, perpendicular, world units
};

struct PcxImage {
    uint8_t header[128];    // as read from the file
    uint8_t* pixels;        // size bytes, row by row; owned by the caller
    uint8_t palette[768];   // the 256-colour trailer reduced to 0..63
    uint16_t size;          // width x height
    int16_t width;
    int16_t height;
};

// ---- globals -------------------------------------------------------------

// Player (main, control loop).
extern WorldCoord playerX, playerY;
extern Angle playerAngle;
extern int32_t viewSin, viewCos;        // of playerAngle, 1.0 = 65536
extern int16_t wallScale;               // 1000..20000, starts at 10000
extern uint32_t frameCount;             // frames drawn by the control loop

// Shared with the interrupt handlers: each is written by its handler as one
// store of its final value and read by the program in one access.
extern volatile uint8_t currentKey;     // last keyboard byte, or 0
extern volatile int16_t faceIndex;      // face shown, 0..4

// Trigonometric tables (heap blocks, see tables.h for their forms).
extern int32_t* sinTable;               // 361 entries
extern int32_t* fishEyeTable;           // 240 entries, 20 fraction bits
extern int32_t* tanTable;               // 1440 entries, 16.16
extern int32_t* cotTable;
extern int32_t* secTable;               // 14 fraction bits
extern int32_t* cscTable;
extern int32_t* tanStepTable;           // tanTable x 64
extern int32_t* cotStepTable;           // cotTable x 64

// Projection tables.
extern int16_t heightTable[kDistances];
extern int32_t texStepTable[kDistances];
extern uint16_t rowOffsetTable[200];

// World.
extern int16_t mapWidth, mapHeight;
extern uint8_t* xzWalls;                // 4225 bytes, row stride 64
extern uint8_t* yzWalls;

// Ray casting results.
extern ColumnRecord columnRecords[kViewWidth];
extern int16_t maxDistance;
extern int16_t xzHitX;                  // x-line of the CastXWalls hit
extern int32_t xzHitY;                  // 16.16
extern int16_t yzHitY;                  // y-line of the CastYWalls hit
extern int32_t yzHitX;                  // 16.16

// Screens and pictures.
extern uint8_t* videoMemory;            // mode 13h screen, rows of 320
extern uint8_t* ScreenBuffer;           // the view, rows of 240
extern uint8_t* wallBitmaps[kWallSlots];   // 64x64, column by column
extern uint8_t* faceBitmaps[kFaces];    // 50x45, row by row, or null
extern PcxImage pcxImage;
