// Inside the machine core only: what the video adapter and the machine
// core ask of each other.
#pragma once

#include "platform/display/backend.h"

namespace pc {

// The screen as it stands: its mode, size, pixels and 8-bit colours (the
// DAC's 6-bit components v as (v * 255 + 31) / 63 in mode 13h).  The
// palette lives until the next call.
ScreenView CurrentScreenView();

void ResetVideo();

// Defined with the machine: writes the screenshot, if one was asked for,
// when a graphics mode is left.
void LeavingGraphicsMode();

} // namespace pc
