// The pace of a display that the user watches: a boundary every 1/fps
// seconds (the fps setting; 0 is unpaced), or, for programs whose boundaries
// are keyboard polls, one poll every 3/480 s, so that a screen drawn a row a
// poll takes about three seconds.  A display that falls behind by more than
// a frame carries on from then, with no burst to catch up.  Shared by the
// window and the terminal.
#pragma once

#include <chrono>
#include <thread>

namespace pc {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr auto kPollInterval = std::chrono::microseconds(3'000'000 / 480);

    FramePacer(int fps, bool keyboardPoll) : fps_(fps), keyboardPoll_(keyboardPoll) {}

    // Sleeps until the next boundary is due.
    void Wait() {
        if (fps_ <= 0) return;
        const Clock::duration interval =
            keyboardPoll_ ? std::chrono::duration_cast<Clock::duration>(kPollInterval)
                          : std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / fps_;
        Clock::time_point now = Clock::now();
        if (deadline_ == Clock::time_point{}) deadline_ = now;
        if (now < deadline_) {
            std::this_thread::sleep_until(deadline_);
            now = Clock::now();
        }
        deadline_ += interval;
        if (deadline_ < now) deadline_ = now;
    }

private:
    int fps_;
    bool keyboardPoll_;
    Clock::time_point deadline_{};
};

} // namespace pc
