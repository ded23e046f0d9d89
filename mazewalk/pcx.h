// Reading 8-bit single-plane PCX pictures.
#pragma once

#include <cstdint>

#include "mazewalk/mazewalk.h"

// 0 success, 1 no memory, 2 more than 64000 pixels, 3 cannot open.
int16_t ReadPcx(const char* name, PcxImage* image);
