// Module VGA: display set-up, the palette, and copying small pictures to the
// screen.
#pragma once

#include <cstdint>

void InitDisplay();
void RestoreTextMode();
void ReadPalette(const char* name, uint8_t* buffer);   // buffer: 1024 bytes
void SetPalette(const uint8_t* buffer);
void BlitToScreen(const uint8_t* image, int16_t x, int16_t y, int16_t w, int16_t h);
