// The stand-in PC as a whole: switching it on for one program, the frame
// boundary at which it hands control to the display, and switching it off.
//
// A program calls PowerOn first thing in main.  PowerOn reads the settings
// (the MAZEWALK_ variables of run/setting_table.h); a bad one is reported on
// standard error in one line and the program ends with status 2 before
// anything else happens.  At program exit the machine writes the screenshot
// (if the screen is still in a graphics mode), completes the recording
// (streamed as the run goes) and the clip, and releases the display; a run
// that would have ended with status 0 ends with 4 when one of those outputs
// could not be written, and with 1 when standard output could not be.  SIGINT, SIGTERM and SIGHUP end a run the same way, with status
// 128 + the signal's number, at the next frame boundary, clock read or
// vector access.
//
// Interrupts are raised on the program's own thread, at well-defined points:
// keyboard interrupts at frame boundaries, timer ticks at frame boundaries and
// whenever a vector is read or set.  A handler therefore never runs in the
// middle of a statement of the program, and every value it shares with the
// program is seen as one store of its final value.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

// What the program hands control to the display with.
enum class Boundary {
    kRetraceWait,  // each read of the VGA input status register (port 3DAh)
    kKeyboardPoll, // each kbhit() poll
};

struct ProgramInfo {
    const char* name = "";              // for messages
    Boundary boundary = Boundary::kRetraceWait;
    // Headless runs: send Esc (01 81) at the first boundary after the key
    // script's last line, so that the program always ends.
    bool escAfterScript = false;
    // Headless runs without a key script: this key script is played instead
    // (nullptr: no keys at all).
    const char* builtinScript = nullptr;
    // The bytes that closing the window sends (make and release codes).
    std::vector<uint8_t> closeKeys;
    // When a window was asked for and cannot be opened: false ends the
    // program at PowerOn (status 2); true lets it run headless and report
    // the failure itself through DisplayFailure() when it sets its mode.
    bool reportsDisplayFailure = false;
    // False for programs that never show a screen: no window is opened.
    bool usesDisplay = true;
    // True for programs whose last graphics picture is worth seeing: when
    // the program ends, the display keeps showing the picture it left
    // graphics mode with (or ended in) until the user presses a key or
    // closes it; unless a key already reached the program, which then
    // ended early at the user's word.
    bool holdLastPicture = false;
};

// Reads the settings, opens the display and starts the clock.  Exits with
// status 2 after one line on standard error when a setting is bad.
void PowerOn(const ProgramInfo& program);

} // namespace pc
