// The stand-in PC's keyboard: key-script bytes reaching the 09h handler at
// their frame boundaries through port 60h, the end of interrupt that gates
// the next byte, the acknowledge pulse on port 61h, the Esc that ends a
// headless run, the built-in script, the recording, restoring the vector,
// and the BIOS buffer behind kbhit/getch.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/conio.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/ports.h"
#include "platform/testing.h"
#include "tests/platform_support.h"

namespace {

struct Delivery {
    uint32_t frame;
    uint8_t byte;
    bool operator==(const Delivery&) const = default;
};

void PrintTo(const Delivery& d, std::ostream* os) {
    *os << "{frame " << d.frame << ", " << std::hex << static_cast<int>(d.byte) << std::dec << "}";
}

std::vector<Delivery> delivered;
bool handlerSendsEoi = true;

// A keyboard handler as a program writes one: byte from port 60h, the
// acknowledge pulse on port 61h, end of interrupt (unless told not to).
void RecordingHandler() {
    const uint8_t byte = pc::inp(pc::kKeyboardDataPort);
    const uint8_t control = pc::inp(pc::kSystemControlPort);
    pc::outp(pc::kSystemControlPort, control | 0x80);
    pc::outp(pc::kSystemControlPort, control);
    delivered.push_back({pc::FramesPassed(), byte});
    if (handlerSendsEoi) pc::outp(pc::kPicCommandPort, pc::kEndOfInterrupt);
}

class PlatformKeyboard : public ::testing::Test {
protected:
    void SetUp() override {
        delivered.clear();
        handlerSendsEoi = true;
        ASSERT_TRUE(scratch.ok());
    }
    void TearDown() override { pc::PowerOff(); }

    // Powers on headless; `script` (nullptr: no MAZEWALK_KEYS) is written to
    // a file and named by MAZEWALK_KEYS.
    void PowerOn(const pc::ProgramInfo& info, const char* script,
                 std::vector<pc::Setting> extra = {}) {
        std::vector<pc::Setting> settings{{"MAZEWALK_VIDEO", "headless"}};
        if (script != nullptr) {
            plat::WriteFile(scratch.File("keys.txt"), script);
            settings.push_back({"MAZEWALK_KEYS", scratch.File("keys.txt")});
        }
        settings.insert(settings.end(), extra.begin(), extra.end());
        std::string error;
        ASSERT_TRUE(pc::PowerOnWith(info, settings, &error)) << error;
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) (void)pc::inp(pc::kVgaInputStatusPort);
    }

    plat::ScratchDir scratch;
};

TEST_F(PlatformKeyboard, ScriptBytesReachTheHandlerInOrderAtTheirBoundaries) {
    PowerOn({}, "0 1E 9E\n2 48\n2 C8 E0\n5 01\n");
    pc::SetVector(pc::kKeyboardVector, RecordingHandler);
    // Bytes delivered once each boundary has returned: all of a frame's
    // bytes arrive within its boundary, none earlier.
    const size_t afterBoundary[] = {2, 2, 5, 5, 5, 6, 6};
    for (size_t frame = 0; frame < std::size(afterBoundary); ++frame) {
        EXPECT_EQ(pc::FramesPassed(), frame);
        Frames(1);
        EXPECT_EQ(delivered.size(), afterBoundary[frame]) << "after boundary " << frame;
    }
    const std::vector<Delivery> expected{{0, 0x1E}, {0, 0x9E}, {2, 0x48},
                                         {2, 0xC8}, {2, 0xE0}, {5, 0x01}};
    EXPECT_EQ(delivered, expected);
    EXPECT_EQ(pc::KeyboardAcks(), 6u);
}

TEST_F(PlatformKeyboard, NextByteWaitsForTheEndOfInterrupt) {
    PowerOn({}, "0 10 11 12\n");
    pc::SetVector(pc::kKeyboardVector, RecordingHandler);
    handlerSendsEoi = false;
    Frames(3);
    ASSERT_EQ(delivered, (std::vector<Delivery>{{0, 0x10}}));
    EXPECT_EQ(pc::inp(pc::kKeyboardDataPort), 0x10) << "port 60h must keep the byte in service";

    // Another command to the controller (read the in-service register) is
    // not an end of interrupt.
    pc::outp(pc::kPicCommandPort, 0x0B);
    Frames(1);
    EXPECT_EQ(delivered.size(), 1u);

    pc::outp(pc::kPicCommandPort, pc::kEndOfInterrupt);   // the late end of interrupt
    Frames(1);
    ASSERT_EQ(delivered, (std::vector<Delivery>{{0, 0x10}, {4, 0x11}}));
    EXPECT_EQ(pc::inp(pc::kKeyboardDataPort), 0x11);

    handlerSendsEoi = true;
    pc::outp(pc::kPicCommandPort, pc::kEndOfInterrupt);
    Frames(1);
    EXPECT_EQ(delivered, (std::vector<Delivery>{{0, 0x10}, {4, 0x11}, {5, 0x12}}));
    EXPECT_EQ(pc::KeyboardAcks(), 3u);
}

TEST_F(PlatformKeyboard, AcknowledgeIsBitSevenRaisedThenLowered) {
    PowerOn({}, nullptr);
    const uint8_t base = pc::inp(pc::kSystemControlPort);
    ASSERT_EQ(base & 0x80, 0);
    const uint8_t high = static_cast<uint8_t>(base | 0x80);
    struct Case {
        const char* what;
        std::vector<uint8_t> writes;
        uint32_t acks;
    };
    const Case cases[] = {
        {"pulse", {high, base}, 1},
        {"no bit 7", {base, base}, 0},
        {"raised, not yet lowered", {high}, 0},
        {"raised twice, lowered once", {high, high, base}, 1},
        {"two pulses", {high, base, high, base}, 2},
    };
    for (const Case& c : cases) {
        pc::outp(pc::kSystemControlPort, base);
        const uint32_t before = pc::KeyboardAcks();
        for (uint8_t v : c.writes) pc::outp(pc::kSystemControlPort, v);
        EXPECT_EQ(pc::KeyboardAcks() - before, c.acks) << c.what;
        EXPECT_EQ(pc::inp(pc::kSystemControlPort), c.writes.back()) << c.what;
    }
}

TEST_F(PlatformKeyboard, HeadlessEscAndBuiltinScript) {
    struct Case {
        const char* what;
        const char* keys;       // MAZEWALK_KEYS text, nullptr for none
        const char* builtin;
        bool esc;
        std::vector<Delivery> expected;
    };
    const Case cases[] = {
        {"Esc at the boundary after the last line", "3 48\n5 C8\n", nullptr, true,
         {{3, 0x48}, {5, 0xC8}, {6, 0x01}, {6, 0x81}}},
        {"script without lines: Esc at frame 0", "# nothing to press\n\n", nullptr, true,
         {{0, 0x01}, {0, 0x81}}},
        {"no script, no built-in: Esc at frame 0", nullptr, nullptr, true, {{0, 0x01}, {0, 0x81}}},
        {"a program without Esc gets exactly the script", "1 1E 9E\n", nullptr, false,
         {{1, 0x1E}, {1, 0x9E}}},
        {"built-in script plays without MAZEWALK_KEYS", nullptr, "1 4B\n2 CB\n", true,
         {{1, 0x4B}, {2, 0xCB}, {3, 0x01}, {3, 0x81}}},
        {"MAZEWALK_KEYS replaces the built-in script", "4 50\n", "1 4B\n", true,
         {{4, 0x50}, {5, 0x01}, {5, 0x81}}},
        {"built-in script without Esc", nullptr, "0 39 B9\n", false, {{0, 0x39}, {0, 0xB9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delivered.clear();
        pc::ProgramInfo info;
        info.escAfterScript = c.esc;
        info.builtinScript = c.builtin;
        PowerOn(info, c.keys);
        pc::SetVector(pc::kKeyboardVector, RecordingHandler);
        Frames(10);
        EXPECT_EQ(delivered, c.expected);
        pc::PowerOff();
    }
}

TEST_F(PlatformKeyboard, RecordingHoldsEachByteWithTheFrameItWasDelivered) {
    const std::string record = scratch.File("record.txt");
    PowerOn({}, "0 1E 9E\n3 48\n", {{"MAZEWALK_RECORD", record}});
    pc::SetVector(pc::kKeyboardVector, RecordingHandler);
    handlerSendsEoi = false;
    Frames(2);                                  // 1E delivered at 0, 9E held back
    handlerSendsEoi = true;
    pc::outp(pc::kPicCommandPort, pc::kEndOfInterrupt);
    Frames(4);                                  // 9E at 2, 48 at 3
    pc::PowerOff();
    EXPECT_EQ(plat::ReadFile(record), "0 1E\n2 9E\n3 48\n");
}

TEST_F(PlatformKeyboard, ReplayingIntoTheSameFileReadsTheScriptFirst) {
    const std::string keys = scratch.File("keys.txt");
    plat::WriteFile(keys, "1 1E 9E\n");
    std::string error;
    ASSERT_TRUE(pc::PowerOnWith(
        {}, {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", keys}, {"MAZEWALK_RECORD", keys}},
        &error))
        << error;
    pc::SetVector(pc::kKeyboardVector, RecordingHandler);
    Frames(3);
    EXPECT_EQ(delivered, (std::vector<Delivery>{{1, 0x1E}, {1, 0x9E}}));
    pc::PowerOff();
    EXPECT_EQ(plat::ReadFile(keys), "1 1E 9E\n");
}

TEST_F(PlatformKeyboard, RestoringTheVectorGivesTheKeysBackToTheBios) {
    PowerOn({}, "0 1E 9E\n2 1F 9F\n");
    const pc::Isr bios = pc::GetVector(pc::kKeyboardVector);
    pc::SetVector(pc::kKeyboardVector, RecordingHandler);
    EXPECT_EQ(pc::GetVector(pc::kKeyboardVector), RecordingHandler);
    Frames(1);
    EXPECT_EQ(delivered.size(), 2u);
    EXPECT_EQ(pc::kbhit(), 0) << "the program's handler does not pass keys on";

    pc::SetVector(pc::kKeyboardVector, bios);
    EXPECT_EQ(pc::GetVector(pc::kKeyboardVector), bios);
    Frames(2);
    EXPECT_EQ(delivered.size(), 2u);
    ASSERT_NE(pc::kbhit(), 0);
    EXPECT_EQ(pc::getch(), 's');
}

TEST_F(PlatformKeyboard, KbhitAndGetchReadTheBiosBuffer) {
    pc::ProgramInfo info;
    info.boundary = pc::Boundary::kKeyboardPoll;
    PowerOn(info, "0 1E 9E\n1 9E\n2 48 C8\n4 E0 4D E0 CD\n6 3B BB 39 B9\n");
    struct Step {
        int kbhit;
        std::vector<int> getch;   // read after a kbhit that reports a key
    };
    const Step steps[] = {
        {1, {'a'}},      // 0: make code of A; its release adds nothing
        {0, {}},         // 1: a release alone
        {1, {0}},        // 2: keypad Up: no character, 0 first ...
        {1, {0x48}},     // 3: ... then its scan code
        {1, {0}},        // 4: grey Right (E0 prefix)
        {1, {0x4D}},     // 5
        {1, {0, 0x3B}},  // 6: F1, then Space behind it
        {1, {' '}},      // 7
        {0, {}},         // 8: buffer empty
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("poll " + std::to_string(i));
        EXPECT_EQ(pc::FramesPassed(), i) << "each kbhit poll is one frame boundary";
        EXPECT_EQ(pc::kbhit() != 0, steps[i].kbhit != 0);
        for (int expected : steps[i].getch) EXPECT_EQ(pc::getch(), expected);
    }
}

TEST_F(PlatformKeyboard, GetchWaitsThroughBoundariesForAKey) {
    pc::ProgramInfo info;
    info.boundary = pc::Boundary::kKeyboardPoll;
    PowerOn(info, "3 1F 9F\n");
    EXPECT_EQ(pc::getch(), 's');
    EXPECT_EQ(pc::FramesPassed(), 4u);
}

} // namespace
