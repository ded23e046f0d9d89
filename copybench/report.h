// The benchmark's report: the frame rates that the six runs' tick counts
// allow, one frame being one copy of the block.
#pragma once

#include <string>

// The runs in the order they are made: into video memory first, then into
// system memory.
enum Run {
    kVideoBytes,
    kVideoWords,
    kVideoDwords,
    kSystemBytes,
    kSystemWords,
    kSystemDwords,
    kRuns,
};

// kFrames frames times 18.2 ticks a second.
constexpr double kRateNumerator = 4659.2;

// Frames a second for a run of `ticks` timer ticks (fraction kept).  A run
// too short for the clock to see (0 ticks) has an infinite rate, shown as
// "inf".
double FrameRate(double ticks);

// The report exactly as printed after the progress dots: the frames line,
// the system-to-system rates, then the system-to-video rates.
std::string FormatReport(const double (&ticks)[kRuns]);
