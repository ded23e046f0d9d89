// The pace of a display (platform/display/frame_pacer.h) on a clock the test
// steps: each boundary 1/fps second after the last, keyboard polls 3/480 s
// apart, nothing held up when unpaced, a slow program never slept, and one
// that fell behind by more than a frame carrying on from there without a
// burst to catch up.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/display/frame_pacer.h"
#include "tests/stepped_clock.h"

namespace {

using namespace std::chrono_literals;
using test_support::SteppedClock;
using Ns = std::chrono::nanoseconds;

constexpr Ns k35 = Ns(1'000'000'000 / 35);   // 28,571,428 ns
constexpr Ns kPoll = Ns(6'250'000);

TEST(FramePacer, EachBoundaryComesOneIntervalAfterTheLastOrAtOnceWhenLate) {
    struct Case {
        const char* what;
        int fps;
        bool polls;
        std::vector<Ns> work;      // the time the program takes before each boundary
        std::vector<Ns> returns;   // when each boundary returns, from the start
    };
    const Case cases[] = {
        {"35 frames a second", 35, false, {0ns, 0ns, 0ns, 0ns}, {0ns, k35, 2 * k35, 3 * k35}},
        {"20 a second, the frame's own time included", 20, false, {0ns, 10ms, 49ms, 50ms},
         {0ns, 50ms, 100ms, 150ms}},
        {"keyboard polls, whatever fps says", 35, true, {0ns, 0ns, 1ms, 0ns}, {0ns, kPoll, 2 * kPoll, 3 * kPoll}},
        {"unpaced", 0, false, {0ns, 5ms, 5ms, 0ns}, {0ns, 5ms, 10ms, 10ms}},
        {"unpaced polls", 0, true, {0ns, 1ms, 0ns}, {0ns, 1ms, 1ms}},
        {"a slow program is never slept", 20, false, {0ns, 70ms, 70ms, 70ms}, {0ns, 70ms, 140ms, 210ms}},
        // 100 ms late: carries on from there, one interval to the next.
        {"fallen behind by more than a frame", 20, false, {0ns, 0ns, 150ms, 0ns, 0ns},
         {0ns, 50ms, 200ms, 250ms, 300ms}},
        {"behind by less than a frame: caught up", 20, false, {0ns, 0ns, 80ms, 0ns, 0ns},
         {0ns, 50ms, 130ms, 150ms, 200ms}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SteppedClock clock;
        pc::FramePacer pacer(c.fps, c.polls, &clock);
        std::vector<Ns> returns;
        for (const Ns work : c.work) {
            clock.Advance(work);
            pacer.Wait();
            returns.push_back(std::chrono::duration_cast<Ns>(clock.Elapsed()));
        }
        EXPECT_EQ(returns, c.returns);
        if (c.fps == 0) {
            EXPECT_TRUE(clock.sleeps.empty()) << "an unpaced display slept";
        }
    }
}

// Without a clock of its own the pacer sleeps on the steady clock: the
// lower bound is what pacing guarantees (nothing here bounds it above).
TEST(FramePacer, WithoutAClockItSleepsRealTime) {
    pc::FramePacer pacer(50, false);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i) pacer.Wait();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
}

} // namespace
