// The data set's pictures, drawn procedurally in the indices of the data
// set's palette: sixteen 64x64 wall materials, five 50x45 expressions of one
// face, and the 320x200 backdrop framing the view and the face.  Every
// picture is a pure function of its number: no state, no clock.
#pragma once

#include "tools/picture.h"

namespace dataset {

constexpr int kWallPictures = 16;
constexpr int kWallSide = 64;
constexpr int kFacePictures = 5;
constexpr int kFaceW = 50;
constexpr int kFaceH = 45;
constexpr int kBackdropW = 320;
constexpr int kBackdropH = 200;

// The screen rectangles the backdrop frames.
constexpr int kViewX = 20, kViewY = 40, kViewW = 240, kViewH = 120;
constexpr int kFaceX = 266, kFaceY = 133;

// Wall pictures, numbered as world.map's cell values select them.
enum Wall {
    kWallBrick = 1,
    kWallStone,
    kWallPlanks,
    kWallMetal,
    kWallTiles,
    kWallDoor,
    kWallCobbles,
    kWallMarble,
    kWallBooks,
    kWallGrate,
    kWallPipes,
    kWallSandstone,
    kWallHazard,
    kWallBanner,
    kWallRock,
    kWallWindow,
};

// File name (without extension) of wall n, 1..16.
const char* WallName(int n);

// Wall n (1..16), 64x64, row by row.
Picture DrawWall(int n);

// Expressions of the face: calm, smiling, surprised, angry, winking.
Picture DrawFace(int expression);

Picture DrawBackdrop();

} // namespace dataset
