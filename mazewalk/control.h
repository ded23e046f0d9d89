// The key-driven control loop and its collision probe.
#pragma once

#include <cstdint>

#include "mazewalk/mazewalk.h"

void RunControlLoop();

// 0 free, 1 blocked by an x-line wall within 48 units, 2 by a y-line wall.
int16_t ProbeMove(WorldCoord x, WorldCoord y, Angle angle);
