// Angles and the trigonometric tables (loaded from tables.dat), and the
// projection tables built from wallScale.
#pragma once

#include <cstdint>

#include "mazewalk/mazewalk.h"

// Loads the six tables of tables.dat and derives the two step tables.
// 1 on success, 0 on any failure.
int16_t LoadTrigTables();

// viewSin and viewCos for an angle 0..1439.
void SetViewAngle(Angle a);

// heightTable, texStepTable and rowOffsetTable for the current wallScale.
void BuildScaleTables();
