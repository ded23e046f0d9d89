// The terminal display's parts, shared by its files: terminal_backend.cpp
// (taking the terminal and giving it back, its frame boundary) and
// terminal_frame.cpp (the picture laid out and each frame made).  See
// terminal_backend.cpp for what the display does.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/backend.h"
#include "platform/display/frame_pacer.h"
#include "platform/display/terminal/terminal_cells.h"
#include "platform/display/terminal/terminal_keys.h"
#include "platform/display/terminal/terminal_kitty.h"
#include "platform/display/terminal/terminal_output.h"
#include "platform/display/terminal/terminal_signals.h"
#include "platform/display/terminal/terminal_sixel.h"

namespace pc {

using Clock = std::chrono::steady_clock;

// Unpaced frames and keyboard polls are shown at most this often.
inline constexpr auto kPresentInterval = std::chrono::microseconds(1'000'000 / 30);
// How long the terminal may take to answer the queries (a remote link).
inline constexpr auto kQueryWait = std::chrono::milliseconds(1000);
// How long taking the terminal may wait for it to take the bytes.
inline constexpr auto kRestoreWait = std::chrono::milliseconds(2000);
// Giving it back waits for the frame on its way at most kFinishWait, then
// for the bytes that give it back at most kGoodbyeWait: together well within
// the signal path's grace (run/signals.h), so that an ending signal's end
// never needs the grace path's.
inline constexpr auto kFinishWait = std::chrono::milliseconds(500);
inline constexpr auto kGoodbyeWait = std::chrono::milliseconds(1000);

// True when the environment's character type locale (LC_ALL, LC_CTYPE,
// LANG) is UTF-8; the program's own locale is left as it is.
bool Utf8Locale();

class TerminalBackend final : public Backend {
public:
    explicit TerminalBackend(const BackendOptions& options)
        : options_(options), utf8_(Utf8Locale()), keys_(utf8_), pacer_(options.fps, options.keyboardPoll, options.clock) {}
    ~TerminalBackend() override;

    bool Open(std::string* error);
    void Frame(const ScreenView& screen, std::vector<uint8_t>* keys, bool* closing) override;
    void LastScreen(const ScreenView& /*screen*/) override { GiveBack(); }
    bool DrawsOnTerminal() const override { return true; }
    DisplayKeys TakeDisplayKeys() override { return keys_.TakeDisplayKeys(); }
    SignalRestore RestoreOnSignal() const override { return &TerminalSignals::RestoreOnSignal; }
    void KeyGiven() override { keyGiven_ = true; }

private:
    void Take();
    void Enter();
    void Leave();
    std::string Goodbye() const;
    void GiveBack();
    void Suspend(std::vector<uint8_t>* keys);
    void Query();
    void ReadInput(Clock::time_point now, std::vector<uint8_t>* keys);
    void Measure();
    void Present(const ScreenView& screen);
    std::string MakeFrame();
    void ForgetShown();

    BackendOptions options_;
    bool utf8_;
    int out_ = -1;                 // the terminal, opened anew: non-blocking
    bool taken_ = false;
    termios savedTermios_{};
    bool termiosSaved_ = false;
    bool kittyPushed_ = false;
    bool synchronized_ = false;
    bool registersShared_ = false;     // sixel: the terminal keeps its registers between pictures
    bool privateRegistersReset_ = false;   // ... because the display reset mode 1070
    PictureProtocol protocol_ = PictureProtocol::kSymbols;
    CellColours colours_ = CellColours::kIndexed240;

    TerminalKeys keys_;
    std::vector<uint8_t> queryKeys_;   // keys typed while the queries were answered
    TerminalSignals signals_;
    HeldOutput held_;

    // From Present until the writer is idle again, these are the frame
    // maker's (MakeFrame, Measure, on the writer's thread).
    int termCols_ = 0, termRows_ = 0, cellWidth_ = 0, cellHeight_ = 0;
    TerminalReplies replies_;      // the terminal's answers, for the writer
    CellPlace place_;
    CellCanvas canvas_;          // symbols
    SixelPicture sixel_;
    KittyPicture kitty_;
    std::vector<TerminalCell> shown_;
    std::vector<uint8_t> shownPixels_;   // the screen and palette last drawn
    std::vector<uint8_t> frameScreen_;   // this frame's, copied for the writer
    ScreenView frameView_{};
    uint8_t framePalette_[256][3] = {};
    int frameColours_ = 0;
    bool clear_ = true;

    FramePacer pacer_;
    Clock::time_point lastPresent_{};
    bool keyGiven_ = false;        // the next boundary lets the pass acting on a new key through

    // Last, so that its threads end before the members they use go.
    FrameWriter writer_;
};

} // namespace pc
