// Where the timer's ticks come from, for the machine.
//
//   kRealTime     18.2 ticks a second of real time; ticks are raised at
//                 frame boundaries and whenever a vector is read or set, and
//                 the clock reads real time.
//   kAtBoundaries the same real time, but ticks are raised only at frame
//                 boundaries and the clock reads the ticks raised so far: a
//                 recorded run, so that every tick the program sees belongs
//                 to a boundary and can be written down with it.
//   kScripted     ticks come only from the key script's ticks lines, and the
//                 clock reads the ticks raised so far (the fine clock too).
//
// A switch of mode goes on from the ticks raised so far: the real-time
// clock starts again from them, never jumps back or ahead.  Real time is the
// run's clock (run_clock.h): the steady clock, or a test's.
#pragma once

#include <cstdint>

#include "platform/run/run_clock.h"

namespace pc {

class TickSource {
public:
    enum class Mode { kRealTime, kAtBoundaries, kScripted };

    // Power-on: no ticks yet, the real-time clock starting now, read from
    // `clock` from now on.
    void Start(Mode mode, const RunClock& clock = SteadyTime());
    // Goes on in another mode from the ticks raised so far.
    void Switch(Mode mode);
    Mode CurrentMode() const { return mode_; }

    // What the program reads (ClockTicks, FineTicks).
    int32_t Clock() const;
    double Fine() const;

    // Ticks that real time has made due so far (the modes that follow it).
    int64_t Due() const;

    // Ticks raised to the handler so far; the machine counts them up.
    int64_t raised = 0;

private:
    Mode mode_ = Mode::kRealTime;
    const RunClock* clock_ = &SteadyTime();
    RunClock::TimePoint start_ = clock_->Now();
    int64_t base_ = 0;               // ticks already counted at start_
};

} // namespace pc
