// Ray casting: the walks along the x-lines and y-lines of the wall grids,
// and the cast of the whole view.
#pragma once

#include <cstdint>

#include "mazewalk/mazewalk.h"

// Cell value of the first wall on an x-line (y-line) along the ray, or 0 when
// the ray leaves the world first; a hit sets xzHitX/xzHitY (yzHitY/yzHitX).
uint8_t CastXWalls(WorldCoord x, WorldCoord y, Angle a);
uint8_t CastYWalls(WorldCoord x, WorldCoord y, Angle a);

// Casts the 240 columns from playerX, playerY, playerAngle into
// columnRecords and maxDistance.  A column whose ray leaves the world without
// meeting a wall gets { bitmap 0, textureColumn 0, distance 2047 }.
void CastView();

// CastView, then draws the view (DrawView) and the current face
// (BlitToScreen).
void RenderView();
