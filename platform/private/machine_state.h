// Inside the machine core only: the state of the one machine and the steps
// that its files (machine.cpp, boundary.cpp, power.cpp, display_choice.cpp)
// share.  Nothing outside platform/ includes this.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/bios_keyboard.h"
#include "platform/display/backend.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/media/movie.h"
#include "platform/run/playback.h"
#include "platform/run/recording.h"
#include "platform/run/settings.h"
#include "platform/run/signals.h"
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

    BiosKeyboard bios;                  // the handler power-on puts on 09h
    uint32_t biosTickCalls = 0;

    // Timer.
    TickSource ticks;

    // Key script and recording.
    ScriptPlayer script;
    bool escScheduled = false;
    uint32_t escFrame = 0;
    bool closeSent = false;
    Recorder recorder;
    bool recordOverScript = false;      // MAZEWALK_RECORD names the script's own file
    Movies movies;                      // MAZEWALK_MOVIE and the display's clip key

    uint32_t frame = 0;
    bool poweredOn = false;

    // The picture to hold at the end (ProgramInfo::holdLastPicture).
    bool keyArrived = false;
    bool holding = false;
    ScreenView held{};
    std::vector<uint8_t> heldPixels;
    uint8_t heldPalette[256][3] = {};
    bool outputFailed = false;          // a screenshot or the recording was not written
};

// The machine, made at the first use (with the BIOS's handlers on 09h and
// 1Ch), deleted at power-off.
extern Machine* machine;
Machine& M();

// "MAZEWALK_KEYS=path: ", the start of a message about a setting's file.
std::string Shown(const char* variable, const std::string& path);

// Ends the run for the ending signal that is pending (power.cpp).
void ActOnSignal();

// The points at which the machine notices an ending signal.
inline void NoticeSignal() {
    if (PendingEndingSignal() != 0 && !M().inInterrupt) ActOnSignal();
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
} // namespace pc
