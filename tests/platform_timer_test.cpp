// The stand-in PC's clock and timer tick: 18.2 ticks a second from power-on,
// interrupt 1Ch once per tick to whichever handler the vector held when the
// tick fell due, chaining to the BIOS's handler, and restoring the vector.
// The machine runs on a clock of the test's own, stepped by hand: every
// count here is exact, whatever the machine's speed.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/interrupts.h"
#include "platform/run/keyscript.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/testing.h"
#include "tests/stepped_clock.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using test_support::SteppedClock;

uint32_t hookCalls = 0;
pc::Isr savedTickHandler = nullptr;

void ChainingHook() {
    ++hookCalls;
    savedTickHandler();
}

void CountingHook() { ++hookCalls; }

// The time in which `ticks` ticks fall due: 10^10 / 182 ns each, rounded up
// to the nanosecond at which the last of them is due.
std::chrono::nanoseconds TicksTime(int64_t ticks) {
    return std::chrono::nanoseconds((ticks * 10'000'000'000LL + 181) / 182);
}

class PlatformTimer : public ::testing::Test {
protected:
    void SetUp() override {
        hookCalls = 0;
        savedTickHandler = nullptr;
        std::string error;
        ASSERT_TRUE(pc::PowerOnWith({}, {{"MAZEWALK_VIDEO", "headless"}}, &error, &clock)) << error;
    }
    void TearDown() override { pc::PowerOff(); }

    // Moves the clock on to the moment tick `tick` falls due (counted from
    // power-on).
    void ToTick(int64_t tick) { clock.Advance(on + TicksTime(tick) - clock.Elapsed()); }

    SteppedClock clock;
    SteppedClock::Duration on = clock.Elapsed();
};

TEST_F(PlatformTimer, ChainedHookRunsOncePerTickAndReachesTheBios) {
    ToTick(2);
    pc::FrameBoundary();
    EXPECT_EQ(pc::BiosTickHandlerCalls(), 2u);
    savedTickHandler = pc::GetVector(pc::kUserTickVector);
    pc::SetVector(pc::kUserTickVector, ChainingHook);
    // A tick a boundary, then three at once: each raised once, through the
    // hook's chain to the BIOS.
    for (int64_t tick = 3; tick <= 5; ++tick) {
        ToTick(tick);
        clock.Advance(-1ns);
        pc::FrameBoundary();
        EXPECT_EQ(hookCalls, static_cast<uint32_t>(tick - 3)) << "a tick raised before it fell due";
        clock.Advance(1ns);
        pc::FrameBoundary();
        EXPECT_EQ(hookCalls, static_cast<uint32_t>(tick - 2));
        EXPECT_EQ(pc::BiosTickHandlerCalls(), static_cast<uint32_t>(tick));
    }
    ToTick(8);
    pc::FrameBoundary();
    EXPECT_EQ(hookCalls, 6u);
    EXPECT_EQ(pc::BiosTickHandlerCalls(), 8u);
    EXPECT_EQ(pc::ClockTicks(), 8);
}

TEST_F(PlatformTimer, TicksGoToTheHandlerInstalledWhenTheyFellDue) {
    ToTick(3);
    EXPECT_EQ(pc::ClockTicks(), 3);
    EXPECT_EQ(pc::BiosTickHandlerCalls(), 0u) << "no tick is raised without a boundary or vector call";
    const pc::Isr bios = pc::GetVector(pc::kUserTickVector);   // raises the three
    EXPECT_EQ(pc::BiosTickHandlerCalls(), 3u);
    pc::SetVector(pc::kUserTickVector, CountingHook);
    EXPECT_EQ(hookCalls, 0u) << "ticks due before the hook went to the hook";
    EXPECT_EQ(pc::GetVector(pc::kUserTickVector), CountingHook);

    // The ticks that fall due while the hook is installed reach it when the
    // vector is set back, not the BIOS; CountingHook does not chain.
    ToTick(6);
    pc::SetVector(pc::kUserTickVector, bios);
    EXPECT_EQ(hookCalls, 3u);
    EXPECT_EQ(pc::BiosTickHandlerCalls(), 3u);
    EXPECT_EQ(pc::GetVector(pc::kUserTickVector), bios);

    // Restored: further ticks reach the BIOS, not the hook.
    ToTick(8);
    pc::FrameBoundary();
    EXPECT_EQ(hookCalls, 3u);
    EXPECT_EQ(pc::BiosTickHandlerCalls(), 5u);
}

TEST_F(PlatformTimer, ClockCountsEighteenPointTwoTicksASecondFromPowerOn) {
    // The time before this power-on does not count.
    clock.Advance(10s);
    std::string error;
    ASSERT_TRUE(pc::PowerOnWith({}, {{"MAZEWALK_VIDEO", "headless"}}, &error, &clock)) << error;
    EXPECT_EQ(pc::ClockTicks(), 0) << "the clock starts again at power-on";
    EXPECT_EQ(pc::FineTicks(), 0.0);
    struct Case {
        std::chrono::nanoseconds since;   // from power-on
        int32_t ticks;
        double fine;
    };
    const Case cases[] = {
        {TicksTime(1) - 1ns, 0, 18.2 * (TicksTime(1) - 1ns).count() / 1e9},
        {TicksTime(1), 1, 18.2 * TicksTime(1).count() / 1e9},
        {550ms, 10, 10.01},
        {1s, 18, 18.2},
        {10s, 182, 182.0},
        {1h, 65520, 65520.0},
        {24h, 1572480, 1572480.0},
    };
    const SteppedClock::Duration at = clock.Elapsed();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.since.count()) + " ns after power-on");
        clock.Advance(at + c.since - clock.Elapsed());
        EXPECT_EQ(pc::ClockTicks(), c.ticks);
        // The fine count is the same clock with the fraction kept.
        EXPECT_NEAR(pc::FineTicks(), c.fine, 1e-6 * c.fine);
        EXPECT_GE(pc::FineTicks(), c.ticks);
        EXPECT_LT(pc::FineTicks(), c.ticks + 1);
    }
}

} // namespace

// ---- the clock under a key script's ticks lines, and in a recording --------

namespace {

std::vector<uint32_t> hookCallsAtKeys;   // hookCalls when each key byte arrived

void KeyNotingHandler() {
    const uint8_t control = pc::inp(pc::kSystemControlPort);
    pc::outp(pc::kSystemControlPort, control | 0x80);
    pc::outp(pc::kSystemControlPort, control);
    hookCallsAtKeys.push_back(hookCalls);
    pc::outp(pc::kPicCommandPort, pc::kEndOfInterrupt);
}

class PlatformScriptedClock : public ::testing::Test {
protected:
    void SetUp() override {
        hookCalls = 0;
        hookCallsAtKeys.clear();
        ASSERT_TRUE(scratch.ok());
    }
    void TearDown() override { pc::PowerOff(); }

    void PowerOn(std::vector<pc::Setting> settings) {
        settings.push_back({"MAZEWALK_VIDEO", "headless"});
        std::string error;
        ASSERT_TRUE(pc::PowerOnWith({}, settings, &error, &clock)) << error;
        pc::SetVector(pc::kUserTickVector, CountingHook);
        pc::SetVector(pc::kKeyboardVector, KeyNotingHandler);
    }

    test_support::ScratchDir scratch;
    SteppedClock clock;
};

TEST_F(PlatformScriptedClock, TicksLinesAloneDriveTheClock) {
    test_support::WriteFile(scratch.File("keys.txt"),
                            "0 48\n0 ticks 2\n1 C8\n3 ticks 1\n3 ticks 4\n5 48\n");
    PowerOn({{"MAZEWALK_KEYS", scratch.File("keys.txt")}});
    clock.Advance(TicksTime(2));             // two ticks of real time
    EXPECT_EQ(pc::ClockTicks(), 0);
    EXPECT_EQ(pc::FineTicks(), 0.0);
    EXPECT_EQ(hookCalls, 0u);
    const int32_t clockAfter[] = {2, 2, 2, 7, 7, 7, 7, 7};
    const uint32_t callsAfter[] = {2, 2, 2, 7, 7, 7, 7, 7};
    for (int frame = 0; frame < 8; ++frame) {
        pc::FrameBoundary();
        if (frame == 4) clock.Advance(TicksTime(3));   // the script's end: the clock stays
        pc::SetVector(pc::kUserTickVector, CountingHook);       // raises nothing
        EXPECT_EQ(pc::ClockTicks(), clockAfter[frame]) << "after boundary " << frame;
        EXPECT_EQ(pc::FineTicks(), static_cast<double>(clockAfter[frame])) << "after boundary " << frame;
        EXPECT_EQ(hookCalls, callsAfter[frame]) << "after boundary " << frame;
    }
    // The ticks of a boundary come after its bytes.
    EXPECT_EQ(hookCallsAtKeys, (std::vector<uint32_t>{0, 2, 7}));
}

// A recorded run raises real time's ticks only at boundaries, the clock
// reads them, and the recording holds each boundary's: its replay raises
// the same ticks at the same boundaries.
TEST_F(PlatformScriptedClock, ARecordingHoldsEachBoundarysTicksAndReplaysThem) {
    const std::string record = scratch.File("record.txt");
    PowerOn({{"MAZEWALK_RECORD", record}});
    std::vector<uint32_t> callsAt;
    std::vector<int32_t> clockAt;
    for (int frame = 0; frame < 12; ++frame) {
        clock.Advance(frame == 5 ? 250ms : 20ms);
        const int32_t before = pc::ClockTicks();
        const uint32_t callsBefore = hookCalls;
        pc::SetVector(pc::kUserTickVector, CountingHook);
        EXPECT_EQ(hookCalls, callsBefore) << "a vector call raised a tick in a recorded run";
        EXPECT_EQ(pc::ClockTicks(), before);
        pc::FrameBoundary();
        callsAt.push_back(hookCalls);
        clockAt.push_back(pc::ClockTicks());
        EXPECT_EQ(static_cast<uint32_t>(clockAt.back()), hookCalls);
    }
    // 0.47 s: eight ticks, five of them at the boundary after the long frame.
    EXPECT_EQ(hookCalls, 8u);
    EXPECT_EQ(callsAt, (std::vector<uint32_t>{0, 0, 1, 1, 1, 6, 6, 7, 7, 7, 8, 8}));
    pc::PowerOff();

    std::vector<pc::KeyEvent> bytes;
    std::vector<pc::TickEvent> ticks;
    std::string error;
    ASSERT_TRUE(pc::ParseKeyScript(test_support::ReadFile(record), &bytes, &ticks, &error)) << error;
    EXPECT_TRUE(bytes.empty());
    uint32_t total = 0;
    for (const pc::TickEvent& t : ticks) {
        EXPECT_GT(t.ticks, 0u) << "frame " << t.frame;
        total += t.ticks;
    }
    EXPECT_EQ(total, hookCalls);

    hookCalls = 0;
    PowerOn({{"MAZEWALK_KEYS", record}});
    for (int frame = 0; frame < 12; ++frame) {
        pc::FrameBoundary();
        EXPECT_EQ(hookCalls, callsAt[frame]) << "after boundary " << frame;
        EXPECT_EQ(pc::ClockTicks(), clockAt[frame]) << "after boundary " << frame;
    }
}

} // namespace
