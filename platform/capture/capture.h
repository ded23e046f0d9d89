// Every output a run writes, behind the one interface the machine drives:
// the screenshot, the recording and the clip that the settings ask for,
// and the display's own stills (F12) and clips (Shift+F12) in the picture
// folder.  The machine calls, in this order:
//
//   Check               at power-on: every output's setting checked (its
//                       writer loads, its folder takes a file, no two
//                       outputs on one file, none over an input of the
//                       run) before any is opened
//   DisplayShown        once a display shows the screen: the writers its
//                       own keys use loaded
//   Start               then what streams from the start opened
//   Byte                each keyboard byte delivered
//   Boundary, EndFrame  at each frame boundary, before the keyboard's bytes
//                       are delivered and after its ticks are raised
//   LeavingGraphics     the screen as a graphics mode is left, or as the
//                       program ends in one
//   Still               F12 pressed while a display holds the last picture
//   Finish              the end of the run, or of a power-on that failed
//
// and, from the signal path, CompleteCaptureOnSignal.  Each kind of output
// is a file of this folder; capture.cpp keeps their list.
//
// Not captured: text mode's screens (a clip holds its last picture while
// they last), the page's own download of the screen (its display's).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/screen_view.h"
#include "platform/run/settings.h"

namespace pc {

class ClipPace;
class Output;
struct Notices;

// What a display's own keys asked for since the last boundary.
struct CaptureKeys {
    bool still = false;   // F12: a numbered screenshot
    bool clip = false;    // Shift+F12: start or end a numbered clip
};

// What the outputs of a run are made from.
struct CaptureRun {
    const Settings* settings = nullptr;
    std::string program;   // starts the display's messages, names its numbered files
    // True for the path of the key script the run plays.  No output but
    // the recording may write over it; the recording may, and leaves the
    // script as it was when the run does not end normally (the script is
    // read whole at power-on and kept open to the end).
    std::function<bool(const std::string&)> isKeyScript;
    // The world's name for the file at a path when it is one of the files
    // of the world being walked, which no output may write over; "" when
    // not (run/world.h's WorldFileAt).
    std::function<std::string(const std::string&)> worldFileAt;
};

class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // Power-on, before anything is written: false with one line naming
    // the setting when an output asked for cannot be made.
    bool Check(const CaptureRun& run, std::string* error);
    // A display shows the screen: the writers of its stills (F12) and clips
    // (Shift+F12) are loaded now, before any output opens.  One that
    // cannot be loaded is said when its key is pressed.
    void DisplayShown();
    // Opens what is written from the start (the recording).
    bool Start(std::string* error);
    // True while a recording is kept: the clock then raises its ticks only
    // at boundaries, where they are written down.
    bool Recording() const;
    // Once the display is known: when its boundaries fall, and whether it
    // draws on the terminal, which then keeps the lines the display's own
    // outputs say ("screenshot saved as ...") for the end of the run.
    void SetPace(const ClipPace& pace);
    void KeepNotices(bool keep);

    void Byte(uint8_t byte);
    void Boundary(const ScreenView& screen, uint32_t frame, const CaptureKeys& keys);
    void EndFrame(uint32_t frame, int64_t ticks);
    // The screen as it stands when a graphics mode is left, before boundary
    // `nextFrame`; what went wrong, a line each, appended to *messages.
    void LeavingGraphics(const ScreenView& screen, uint32_t nextFrame,
                         std::vector<std::string>* messages);
    void Still(const ScreenView& screen);

    // Completes every output (the lines kept for the end appended to
    // *messages); one that did not end normally (a signal, a
    // power-on that failed) keeps a key script it recorded over.  False when
    // an output the settings asked for could not be written, during the run
    // or now; what went wrong appended to *messages.
    bool Finish(bool normalEnd, std::vector<std::string>* messages);

private:
    std::vector<std::unique_ptr<Output>> outputs_;
    std::unique_ptr<ClipPace> pace_;
    std::unique_ptr<Notices> notices_;
};

// From a signal handler: completes or removes every output streamed so far
// (signal_path.h).  Async-signal-safe.
void CompleteCaptureOnSignal();

} // namespace pc
