// A clock for the run that only moves when the test moves it: the machine's
// timer, a display's pacer and a clip's times read it instead of real time
// (platform/run/run_clock.h).  A sleep is noted and moves the clock to its
// end at once, as if the time had passed.
#pragma once

#include <chrono>
#include <vector>

#include "platform/run/run_clock.h"

namespace test_support {

class SteppedClock final : public pc::RunClock {
public:
    TimePoint Now() const override { return now_; }
    void SleepUntil(TimePoint until) override {
        sleeps.push_back(until);
        if (until > now_) now_ = until;
    }
    void Advance(Duration by) { now_ += by; }
    // The time since the clock was made.
    Duration Elapsed() const { return now_ - kStart; }

    std::vector<TimePoint> sleeps;   // the end of every sleep asked for, in order

    // Not the steady clock's epoch: a time well past it, as a running
    // machine's clock reads.
    static constexpr TimePoint kStart = TimePoint(std::chrono::hours(1000));

private:
    TimePoint now_ = kStart;
};

} // namespace test_support
