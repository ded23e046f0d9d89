// When the frames of a clip fall: see ClipPace below.
#pragma once

#include <cstdint>

#include "platform/run/run_clock.h"

namespace pc {

// When frames fall, in nanoseconds.  A display that paces gives the real
// time between boundaries, read from the run's clock (`clock`; nullptr: the
// steady clock); headless, boundaries come as if paced: one 1/fps second
// apart (1/35 second when fps is 0, unpaced), and kbhit polls at the
// window's pace for them, 480 polls in three seconds.
class ClipPace {
public:
    ClipPace(bool realTime, int fps, bool keyboardPoll, const RunClock* clock = nullptr);
    int64_t At(uint32_t boundary) const;   // the time of this boundary
    int64_t Interval() const { return interval_; }
    bool RealTime() const { return realTime_; }

private:
    bool realTime_;
    const RunClock* clock_;
    int64_t numerator_;     // boundary b falls at b * numerator_ / denominator_ ns
    int64_t denominator_;
    int64_t interval_;
};

} // namespace pc
