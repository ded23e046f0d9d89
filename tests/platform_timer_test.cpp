// The stand-in PC's clock and timer tick: 18.2 ticks a second from power-on,
// interrupt 1Ch once per tick to whichever handler the vector held when the
// tick fell due, chaining to the BIOS's handler, and restoring the vector.
// These wait a fraction of a second of real time; the tolerances are for a
// busy machine, not a speed requirement.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/interrupts.h"
#include "platform/run/keyscript.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/testing.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;

uint32_t hookCalls = 0;
pc::Isr savedTickHandler = nullptr;

void ChainingHook() {
    ++hookCalls;
    savedTickHandler();
}

void CountingHook() { ++hookCalls; }

// Lets real time pass without a frame boundary or a vector call.
void SleepUntilTick(int32_t tick) {
    while (pc::ClockTicks() < tick) std::this_thread::sleep_for(2ms);
}

class PlatformTimer : public ::testing::Test {
protected:
    void SetUp() override {
        hookCalls = 0;
        savedTickHandler = nullptr;
        std::string error;
        ASSERT_TRUE(pc::PowerOnWith({}, {{"MAZEWALK_VIDEO", "headless"}}, &error)) << error;
    }
    void TearDown() override { pc::PowerOff(); }
};

TEST_F(PlatformTimer, ChainedHookRunsOncePerTickAndReachesTheBios) {
    savedTickHandler = pc::GetVector(pc::kUserTickVector);
    pc::SetVector(pc::kUserTickVector, ChainingHook);
    const uint32_t biosAtInstall = pc::BiosTickHandlerCalls();
    const int32_t until = pc::ClockTicks() + 6;   // about 0.33 s
    while (pc::ClockTicks() < until) {
        pc::FrameBoundary();
        std::this_thread::sleep_for(1ms);
    }
    const int32_t before = pc::ClockTicks();
    pc::FrameBoundary();
    const int32_t after = pc::ClockTicks();

    // Every tick up to the last boundary has been raised once: before the
    // hook to the BIOS directly, since then through the hook's chain.
    const uint32_t bios = pc::BiosTickHandlerCalls();
    EXPECT_GE(bios, static_cast<uint32_t>(before));
    EXPECT_LE(bios, static_cast<uint32_t>(after));
    EXPECT_EQ(hookCalls, bios - biosAtInstall);
    EXPECT_GE(hookCalls, 5u);
}

TEST_F(PlatformTimer, TicksGoToTheHandlerInstalledWhenTheyFellDue) {
    SleepUntilTick(3);
    EXPECT_EQ(pc::BiosTickHandlerCalls(), 0u) << "no tick is raised without a boundary or vector call";
    const pc::Isr bios = pc::GetVector(pc::kUserTickVector);
    const uint32_t biosBeforeHook = pc::BiosTickHandlerCalls();
    EXPECT_GE(biosBeforeHook, 3u);
    pc::SetVector(pc::kUserTickVector, CountingHook);
    EXPECT_EQ(hookCalls, 0u) << "ticks due before the hook went to the hook";
    const uint32_t biosAtInstall = pc::BiosTickHandlerCalls();   // at most one more
    EXPECT_EQ(pc::GetVector(pc::kUserTickVector), CountingHook);

    SleepUntilTick(pc::ClockTicks() + 3);
    const int32_t before = pc::ClockTicks();
    pc::SetVector(pc::kUserTickVector, bios);                       // restore
    const int32_t after = pc::ClockTicks();
    // The ticks that fell due while the hook was installed reached it when
    // the vector was set back, not the BIOS; CountingHook does not chain.
    EXPECT_GE(hookCalls, 2u);
    EXPECT_EQ(pc::BiosTickHandlerCalls(), biosAtInstall);
    EXPECT_GE(biosAtInstall + hookCalls, static_cast<uint32_t>(before));
    EXPECT_LE(biosAtInstall + hookCalls, static_cast<uint32_t>(after));
    EXPECT_EQ(pc::GetVector(pc::kUserTickVector), bios);

    // Restored: further ticks reach the BIOS, not the hook.
    const uint32_t hookAtRestore = hookCalls;
    SleepUntilTick(pc::ClockTicks() + 2);
    pc::FrameBoundary();
    EXPECT_EQ(hookCalls, hookAtRestore);
    EXPECT_GE(pc::BiosTickHandlerCalls(), biosAtInstall + 2);
}

TEST_F(PlatformTimer, ClockCountsEighteenPointTwoTicksASecondFromPowerOn) {
    std::this_thread::sleep_for(150ms);
    std::string error;
    const auto on = std::chrono::steady_clock::now();
    ASSERT_TRUE(pc::PowerOnWith({}, {{"MAZEWALK_VIDEO", "headless"}}, &error)) << error;
    EXPECT_LE(pc::ClockTicks(), 1) << "the clock starts again at power-on";

    const auto t0 = std::chrono::steady_clock::now();
    const int32_t c0 = pc::ClockTicks();
    std::this_thread::sleep_for(550ms);
    const int32_t c1 = pc::ClockTicks();
    const double fine = pc::FineTicks();
    const auto t1 = std::chrono::steady_clock::now();

    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    EXPECT_NEAR(c1 - c0, seconds * 18.2, 2.0);
    // The fine count is the same clock with the fraction kept.
    const double sincePowerOn = std::chrono::duration<double>(t1 - on).count() * 18.2;
    EXPECT_GE(fine, c1);
    EXPECT_LE(fine, sincePowerOn + 0.01);
    EXPECT_LT(fine - c1, 2.0);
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
        ASSERT_TRUE(pc::PowerOnWith({}, settings, &error)) << error;
        pc::SetVector(pc::kUserTickVector, CountingHook);
        pc::SetVector(pc::kKeyboardVector, KeyNotingHandler);
    }

    test_support::ScratchDir scratch;
};

TEST_F(PlatformScriptedClock, TicksLinesAloneDriveTheClock) {
    test_support::WriteFile(scratch.File("keys.txt"),
                            "0 48\n0 ticks 2\n1 C8\n3 ticks 1\n3 ticks 4\n5 48\n");
    PowerOn({{"MAZEWALK_KEYS", scratch.File("keys.txt")}});
    std::this_thread::sleep_for(130ms);      // over two ticks of real time
    EXPECT_EQ(pc::ClockTicks(), 0);
    EXPECT_EQ(pc::FineTicks(), 0.0);
    EXPECT_EQ(hookCalls, 0u);
    const int32_t clockAfter[] = {2, 2, 2, 7, 7, 7, 7, 7};
    const uint32_t callsAfter[] = {2, 2, 2, 7, 7, 7, 7, 7};
    for (int frame = 0; frame < 8; ++frame) {
        pc::FrameBoundary();
        if (frame == 4) std::this_thread::sleep_for(130ms);   // the script's end: the clock stays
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
        std::this_thread::sleep_for(frame == 5 ? 250ms : 20ms);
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
    EXPECT_GE(hookCalls, 4u) << "0.45 s of frames raised too few ticks";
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
