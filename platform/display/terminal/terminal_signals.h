// The signals the terminal display answers while it has the terminal: a
// size change (SIGWINCH), a stop asked for by Ctrl+Z or `kill -TSTP`
// (SIGTSTP) and a continue (SIGCONT).  Their handlers only set flags; the
// display acts on them at its next frame: it gives the terminal back before
// it stops, and takes it again and draws everything afresh once continued.
// A continue that comes after a stop the display has not yet made cancels
// it (kill -CONT; kill -TSTP; kill -CONT leaves the run going).
// The ending signals (SIGINT, SIGTERM, SIGHUP) are the run's, not these;
// but for the run's signal path, when it cannot wait for the display to be
// released (run/signals.h: a second signal, or the grace time gone), the
// terminal's modes and the bytes that give it back are kept here too, for
// a handler to put back without waiting.
#pragma once

#include <termios.h>

#include <string>

namespace pc {

class TerminalSignals {
public:
    // The handlers, while the terminal is taken; Restore puts back the
    // ones found.
    void Install();
    void Restore();

    // Each true once after its signal came.
    static bool TakeResized();
    static bool TakeStopAsked();
    static bool TakeContinued();
    static void MarkResized();

    // Stops the process (its process group, as Ctrl+Z would), the terminal
    // already given back; returns once it is continued.
    void StopNow();

    // While the terminal is taken: its modes as found on standard input,
    // and the bytes that give its screen back, written to `out` (the
    // display's non-blocking descriptor).  Disarm once it is given back.
    static void Arm(int out, const termios& saved, const std::string& goodbye);
    static void Disarm();
    // From a signal handler (async-signal-safe), while armed: the modes put
    // back at once, then the goodbye written where the terminal has room
    // for it, else after dropping what it has not read (the sequence it was
    // reading cut off first).  Once only.
    static void RestoreOnSignal();

private:
    bool installed_ = false;
};

} // namespace pc
