// Inside the machine: what the video adapter and the machine core ask of
// each other.
#pragma once

namespace pc {

void ResetVideo();

// Defined with the machine: writes the screenshot, if one was asked for,
// when a graphics mode is left.
void LeavingGraphicsMode();

} // namespace pc
