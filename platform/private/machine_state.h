// Inside the machine core only: the state of the one machine and the steps
// that its files (machine.cpp, boundary.cpp, power.cpp, display_choice.cpp)
// share.  Nothing outside platform/ includes this.
#pragma once

#include <bitset>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/bios_keyboard.h"
#include "platform/capture/capture.h"
#include "platform/display/backend.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/run/playback.h"
#include "platform/run/settings.h"
#include "platform/run/signals.h"
#include "platform/run/run_clock.h"
#include "platform/run/tick_source.h"

namespace pc {
namespace core {

constexpr uint8_t kIrq1Bit = 0x02;   // keyboard's bit in the in-service register

struct Machine {
    ProgramInfo program;
    Settings settings;
    std::unique_ptr<Backend> backend;
    std::string displayFailure;

    Isr vectors[256] = {};
    bool inInterrupt = false;

    // 8259 in-service register (only the keyboard's bit is kept).
    uint8_t picInService = 0;

    // Keyboard controller.
    uint8_t port60 = 0;
    uint8_t port61 = 0x30;
    uint32_t acks = 0;
    std::deque<uint8_t> pendingKeys;
    std::bitset<256> keysHeld;          // make codes given and not yet released (E0 keys from 80h)
    bool afterE0 = false;               // the last byte given was the E0h prefix

    BiosKeyboard bios;                  // the handler power-on puts on 09h
    uint32_t biosTickCalls = 0;

    // Timer, and the real time that it, the display's pace and the clips'
    // times read (a test's own clock, or the steady clock).
    RunClock* clock = &SteadyTime();
    TickSource ticks;

    // Key script.
    ScriptPlayer script;
    bool escScheduled = false;
    uint32_t escFrame = 0;
    bool closeSent = false;

    // Every output the run writes (the screenshot, the recording, clips,
    // the display's own pictures).
    Capture capture;

    uint32_t frame = 0;
    bool poweredOn = false;

    // The picture to hold at the end (ProgramInfo::holdLastPicture).
    bool keyArrived = false;
    bool holding = false;
    ScreenView held{};
    std::vector<uint8_t> heldPixels;
    uint8_t heldPalette[256][3] = {};
};

// The machine, made at the first use (with the BIOS's handlers on 09h and
// 1Ch), deleted at power-off.
extern Machine* machine;
Machine& TheMachine();

// Ends the run for the ending signal that is pending (power.cpp).
void ActOnSignal();

// The points at which the machine notices an ending signal.
inline void NoticeSignal() {
    if (PendingEndingSignal() != 0 && !TheMachine().inInterrupt) ActOnSignal();
}

// Interrupts (machine.cpp): one timer tick to 1Ch; every tick real time has
// made due; the keyboard bytes waiting, while the keyboard's bit is clear.
void RaiseTick();
void RaiseDueTicks();
void RaiseKeyboard();

// Opens the display the settings ask for (display_choice.cpp): false with
// *error when the one asked for cannot be opened and the program does not
// report that itself.
bool OpenDisplay(Machine& m, std::string* error);

} // namespace core

// Passes one frame boundary (boundary.cpp): the port 3DAh read or kbhit,
// as ProgramInfo::boundary says.
void FrameBoundary();

// Why the window that was asked for could not be opened, or nullptr (the
// graphics library reports it, for programs that report it themselves).
const char* DisplayFailure();

} // namespace pc
