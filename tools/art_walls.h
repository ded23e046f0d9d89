// The wall pictures one by one, as shading canvases (the drawing modules'
// shared declarations; art.cpp turns them into pictures).
#pragma once

#include "tools/picture.h"

namespace dataset {

ShadeMap WallBrick();
ShadeMap WallStoneBlocks();
ShadeMap WallCobbles();
ShadeMap WallMarble();
ShadeMap WallSandstone();
ShadeMap WallRock();
ShadeMap WallBanner();
ShadeMap WallWindow();

ShadeMap WallPlanks();
ShadeMap WallRivetedMetal();
ShadeMap WallTiles();
ShadeMap WallDoor();
ShadeMap WallBookshelf();
ShadeMap WallGrate();
ShadeMap WallPipes();
ShadeMap WallHazard();

} // namespace dataset
