// Module VGA: display set-up, the palette, and copying small pictures to the
// screen.
#pragma once

#include <cstdint>

void InitDisplay();
void RestoreTextMode();
void ReadPalette(const char* name, uint8_t* buffer);   // buffer: 1024 bytes
// ReadPalette with its outcome: 1 when the file opened and could be read,
// 0 when it did not open or a read failed.
// The buffer is cleared first, so bytes the file lacks read as 0.
int16_t ReadPaletteFile(const char* name, uint8_t* buffer);
void SetPalette(const uint8_t* buffer);
void BlitToScreen(const uint8_t* image, int16_t x, int16_t y, int16_t w, int16_t h);
