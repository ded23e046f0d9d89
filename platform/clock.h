// The BIOS timer tick: 18.2 ticks a second of real time since the program
// started (PowerOn).  The clock keeps counting whatever the display does;
// a window's pacing slows the frames, never the clock.
#pragma once

#include <cstdint>

namespace pc {

constexpr double kTicksPerSecond = 18.2;

// Whole ticks since the program started (the standard clock).
int32_t ClockTicks();

// The same with the fraction kept, for timing intervals shorter than a tick.
double FineTicks();

} // namespace pc
