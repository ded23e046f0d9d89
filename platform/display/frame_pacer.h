// The pace of a display that the user watches: a boundary every 1/fps
// seconds (the fps setting; 0 is unpaced), or, for programs whose boundaries
// are keyboard polls, one poll every 3/480 s, so that a screen drawn a row a
// poll takes about three seconds.  A display that falls behind by more than
// a frame carries on from then, with no burst to catch up.  Shared by the
// window and the terminal.  Time is the run's clock (run/run_clock.h): the
// steady clock, or the one a test steps.
#pragma once

#include <chrono>

#include "platform/run/run_clock.h"

namespace pc {

class FramePacer {
public:
    static constexpr auto kPollInterval = std::chrono::microseconds(3'000'000 / 480);

    // `clock` nullptr: the steady clock.
    FramePacer(int fps, bool keyboardPoll, RunClock* clock = nullptr)
        : fps_(fps), keyboardPoll_(keyboardPoll), clock_(clock != nullptr ? clock : &SteadyTime()) {}

    // Sleeps until the next boundary is due.
    void Wait() {
        if (fps_ <= 0) return;
        const RunClock::Duration interval =
            keyboardPoll_ ? std::chrono::duration_cast<RunClock::Duration>(kPollInterval)
                          : std::chrono::duration_cast<RunClock::Duration>(std::chrono::seconds(1)) / fps_;
        RunClock::TimePoint now = clock_->Now();
        if (!started_) {
            deadline_ = now;
            started_ = true;
        }
        if (now < deadline_) {
            clock_->SleepUntil(deadline_);
            now = clock_->Now();
        }
        // More than a frame behind: the next boundary one interval from now
        // (not at once, which would show this frame for no time at all).
        deadline_ += interval;
        if (deadline_ < now) deadline_ = now + interval;
    }

private:
    int fps_;
    bool keyboardPoll_;
    RunClock* clock_;
    bool started_ = false;
    RunClock::TimePoint deadline_{};
};

} // namespace pc
