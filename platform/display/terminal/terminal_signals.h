// The signals the terminal display answers while it has the terminal: a
// size change (SIGWINCH), a stop asked for by Ctrl+Z or `kill -TSTP`
// (SIGTSTP) and a continue (SIGCONT).  Their handlers only set flags; the
// display acts on them at its next frame: it gives the terminal back before
// it stops, and takes it again and draws everything afresh once continued.
// A continue that comes after a stop the display has not yet made cancels
// it (kill -CONT; kill -TSTP; kill -CONT leaves the run going).
// The ending signals (SIGINT, SIGTERM, SIGHUP) are the run's, not these.
#pragma once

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

private:
    bool installed_ = false;
};

} // namespace pc
