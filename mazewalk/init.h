// Module INIT: the world map and the bitmap set.
#pragma once

#include <cstdint>

// Reads the map and builds xzWalls and yzWalls; ends the program on errors.
void LoadWorldMap(const char* name);

// Loads the palette, backdrop, faces and walls named by the definition file;
// ends the program on errors.
void LoadBitmaps(const char* name);

// Turns width x height bytes stored row by row into column order in place.
// 1 on success, 0 when no temporary memory can be had.
int16_t TransposeBitmap(uint8_t* bitmap, int16_t width, int16_t height);
