// The real time a run is timed and paced by: the timer's ticks
// (tick_source.h), a display's pace (display/frame_pacer.h) and the times of
// a clip's frames (capture/clip_pace.h) all read it.  The programs run on
// the steady clock; a test hands the machine a clock of its own, stepped by
// hand, so that what it checks of time never depends on how fast the
// machine is.  Not emulated: the PC's own timer chip (the tick source
// counts its ticks from this).
#pragma once

#include <chrono>
#include <thread>

namespace pc {

class RunClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    virtual ~RunClock() = default;
    virtual TimePoint Now() const = 0;
    // Returns once Now() has reached `until` (at once when it has).
    virtual void SleepUntil(TimePoint until) = 0;
};

class SteadyRunClock final : public RunClock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    void SleepUntil(TimePoint until) override { std::this_thread::sleep_until(until); }
};

// The steady clock, for every run that is given no other.
inline RunClock& SteadyTime() {
    static SteadyRunClock clock;
    return clock;
}

} // namespace pc
