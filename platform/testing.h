// Hooks into the stand-in PC for the tests and benchmarks: switching the
// machine on with settings given here instead of the environment, passing a
// frame boundary by hand, switching it off to start again, and counters of
// what the programs did to its devices.  No program includes this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/run/run_clock.h"
#include "platform/run/settings.h"

namespace pc {

// PowerOn with these settings instead of the environment's.  Returns false
// with *error set (one line naming the setting) instead of exiting.  With
// `clock` the machine's real time (the timer's ticks, the display's pace,
// the clips' times) is that clock, which the caller keeps until PowerOff;
// else the steady clock.
bool PowerOnWith(const ProgramInfo& program, const std::vector<Setting>& settings,
                 std::string* error, RunClock* clock = nullptr);

// Writes the screenshot and the recording if due and releases the display:
// what the end of the process does, so that a test starts again from a
// clean machine.
void PowerOff();

// Passes one frame boundary: delivers the key-script bytes of this frame and
// the real keyboard's bytes, raises the timer ticks due, lets the display
// show the screen.  The port 3DAh read or kbhit call it.
void FrameBoundary();

// Frame boundaries passed so far (the next boundary has this number).
uint32_t FramesPassed();

// Keystrokes acknowledged through port 61h so far (bit 7 raised, then
// lowered).
uint32_t KeyboardAcks();

// Times the BIOS's own 1Ch handler has run (for tests of chaining).
uint32_t BiosTickHandlerCalls();

} // namespace pc
