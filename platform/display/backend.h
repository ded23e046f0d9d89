// What a display backend does for the machine: the one table of operations
// that the window, the terminal and the page each implement (window/,
// terminal/, web/ beside this file).  Only the machine talks to a backend;
// programs never see one.  A display knows this header, the pictures it
// writes itself (media/) and the run's files (run/); never the machine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/screen_view.h"

namespace pc {

class RunClock;

// The display's own keys pressed since the machine last asked: F12 asks
// for a numbered screenshot of the screen shown, Shift+F12 starts or ends a
// numbered clip.  The machine writes them; a display only reports the keys.
struct DisplayKeys {
    bool still = false;
    bool clip = false;
};

class Backend {
public:
    virtual ~Backend() = default;
    // The display's own keys pressed since the last call (each press once).
    virtual DisplayKeys TakeDisplayKeys() { return {}; }
    // True for a display that draws on the terminal the program was
    // started from: lines on standard error would land in its picture.
    virtual bool DrawsOnTerminal() const { return false; }
    // For the run's signal path, when it cannot wait for the display to be
    // released (run/signals.h): a function it may call from a handler
    // (async-signal-safe) that gives back what the display changed of the
    // terminal, as far as that can be done without waiting; nullptr for a
    // display that changes no terminal.
    using SignalRestore = void (*)();
    virtual SignalRestore RestoreOnSignal() const { return nullptr; }
    // Called at every frame boundary: show the screen, pace, and append the
    // keyboard bytes (scan code set 1) that arrived since the last call.
    // `closing` is set when the user closed the display.
    virtual void Frame(const ScreenView& screen, std::vector<uint8_t>* keys, bool* closing) = 0;
    // Called when the program leaves a graphics mode (or ends in one): the
    // screen as it last stood, drawn since the last frame boundary.  It comes
    // before the program prints anything in text mode: a display that took
    // over the program's terminal gives it back here.
    virtual void LastScreen(const ScreenView& /*screen*/) {}
    // Called as the program ends, when its last picture is worth seeing:
    // shows it until the user presses a key or closes the display (false),
    // or presses the still key (true: the machine saves the picture and
    // calls Hold again).  A display that cannot wait returns false at once.
    virtual bool Hold(const ScreenView& /*screen*/) { return false; }
    // Called at a frame boundary at which the machine gave the program a
    // key it did not hold: the pass that follows acts on it, and copies its
    // picture to video memory just after the next boundary.  That next
    // boundary's screen is still the one from before the key, so a display
    // that paces neither shows it nor waits there: the boundary after, a
    // pass later, shows the key's picture as soon as it is whole instead of
    // a frame later (frames go on at the pace after it).
    virtual void KeyGiven() {}
};

struct BackendOptions {
    int fps = 35;                   // 0: unpaced
    bool keyboardPoll = false;      // boundaries are kbhit polls, not frames
    std::string name;               // the program's name (window title, screenshot files)
    std::string terminalPicture;    // the terminal setting: "" (detect), symbols, sixel or kitty
    bool fullScreen = false;        // a window starts full screen (as after Alt+Enter)
    RunClock* clock = nullptr;      // the run's real time, for the pace (nullptr: the steady clock)
};

// A window, or nullptr with *error set when none can be opened (or the
// program was built without one).
std::unique_ptr<Backend> OpenWindowBackend(const BackendOptions& options, std::string* error);

// The terminal on standard input and output, or nullptr with *error set
// when they are not both terminals (or the program was built without it).
std::unique_ptr<Backend> OpenTerminalBackend(const BackendOptions& options, std::string* error);

} // namespace pc
