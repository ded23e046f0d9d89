// Definitions and initial values of the viewer's shared globals.

#include "mazewalk/mazewalk.h"

// Holds the state that start-up fills, the control loop and interrupt handlers change, and the ray
// caster reads.
WorldCoord playerX = 0, playerY = 0;
Angle playerAngle = 0;
int32_t viewSin = 0, viewCos = 0;
int16_t wallScale = 10000;
uint32_t frameCount = 0;

// Volatile because an interrupt can change either one between two reads by the program.
volatile uint8_t currentKey = 0;
volatile int16_t faceIndex = 0;

int32_t* sinTable = nullptr;
int32_t* fishEyeTable = nullptr;
int32_t* tanTable = nullptr;
int32_t* cotTable = nullptr;
int32_t* secTable = nullptr;
int32_t* cscTable = nullptr;
int32_t* tanStepTable = nullptr;
int32_t* cotStepTable = nullptr;

int16_t heightTable[kDistances];
int32_t texStepTable[kDistances];
uint16_t rowOffsetTable[200];

int16_t mapWidth = 0, mapHeight = 0;
uint8_t* xzWalls = nullptr;
uint8_t* yzWalls = nullptr;

ColumnRecord columnRecords[kViewWidth];
int16_t maxDistance = 0;
int16_t xzHitX = 0;
int32_t xzHitY = 0;
int16_t yzHitY = 0;
int32_t yzHitX = 0;

uint8_t* videoMemory = nullptr;
uint8_t* ScreenBuffer = nullptr;
// LoadBitmaps fills slots 1 to 16; slot 0 stays null, since cell value 0 means open floor.
uint8_t* wallBitmaps[kWallSlots] = {};
uint8_t* faceBitmaps[kFaces] = {};
PcxImage pcxImage;
