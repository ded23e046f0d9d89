// Switching the machine on and off, and an ending signal acted on.  The
// order of power-on, each step before the next can start:
//
//   1. writes that fail are errors, not signals (SIGPIPE, SIGXFSZ);
//   2. the settings read and checked;
//   3. the key script read whole and checked;
//   4. every output checked (capture/): its writer's module loaded, its
//      folder probed, none on another's file, none over the key script or
//      a file of the world being walked;
//   5. the ending signals caught, then the display opened (its module
//      loaded), the built-in script chosen, and the writers of the
//      display's own keys loaded;
//   6. only then the outputs that stream from the start opened.
//
// So every module the run needs is loaded before any output opens, and a
// refusal at any step leaves nothing behind.  At the end the outputs are
// completed (capture/) and the display released.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/capture/clip_pace.h"
#include "platform/private/machine_state.h"
#include "platform/private/power_on.h"
#include "platform/private/video_state.h"
#include "platform/run/ending.h"
#include "platform/run/world.h"
#include "platform/testing.h"
#include "platform/video.h"

namespace pc {

using namespace core;

namespace {

// Opens and checks the key script.  Done before anything else is opened or
// written, so that a bad script stops the program with nothing started,
// and so that a recording into the same file replays it first.
bool ReadKeyScript(Machine& m, std::string* error) {
    const std::string& path = m.settings.Path(SettingId::kKeys);
    if (path.empty()) return true;
    std::string why;
    if (!m.script.OpenFile(path, &why)) {
        *error = m.settings.About(SettingId::kKeys) + why;
        return false;
    }
    return true;
}

// Once the display is known: a headless run without a script plays the
// built-in one, and a headless run of a program that must end gets its Esc.
bool LoadScript(Machine& m, std::string* error) {
    if (m.settings.Path(SettingId::kKeys).empty() && m.backend == nullptr &&
        m.program.builtinScript != nullptr) {
        std::string why;
        if (!m.script.OpenText(m.program.builtinScript, &why)) {
            *error = "built-in key script: " + why;
            return false;
        }
    }
    if (m.backend == nullptr && m.program.escAfterScript) {
        m.escScheduled = true;
        m.escFrame = m.script.HasLines() ? m.script.LastFrame() + 1 : 0;
    }
    return true;
}

// The tick source a run starts with: a script with ticks lines drives the
// clock; a recorded run raises real time's ticks only at boundaries.
TickSource::Mode ClockMode(const Machine& m) {
    if (m.script.HasTicks()) return TickSource::Mode::kScripted;
    if (m.capture.Recording()) return TickSource::Mode::kAtBoundaries;
    return TickSource::Mode::kRealTime;
}

// The screen as it stands kept for the end of the run, when the program's
// last picture is worth holding (ProgramInfo::holdLastPicture) and no key
// has ended it early.
void TakeHeldPicture(Machine& m) {
    if (!m.poweredOn || !m.program.holdLastPicture || m.backend == nullptr || m.keyArrived) return;
    const ScreenView now = CurrentScreenView();
    if (now.pixels == nullptr) return;
    m.heldPixels.assign(now.pixels, now.pixels + static_cast<size_t>(now.width) * now.height);
    for (int i = 0; i < now.colours; ++i)
        for (int k = 0; k < 3; ++k) m.heldPalette[i][k] = now.palette[i][k];
    m.held = now;
    m.held.pixels = m.heldPixels.data();
    m.held.palette = m.heldPalette;
    m.holding = true;
}

// Lines about the outputs, each after the program's name.
void Say(const char* program, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (program[0] != '\0') std::fprintf(stderr, "%s: ", program);
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

// Switches the machine off: the outputs' last screen when the screen is
// still in a graphics mode, the last picture held, every output completed,
// the display released (the backend destroyed, which restores what it
// changed), then the messages.  False when an output could not be written,
// during the run or now.
bool ShutDown(bool normalEnd) {
    if (machine == nullptr) return true;
    Machine& m = TheMachine();
    std::vector<std::string> messages;
    bool ok = true;
    if (m.poweredOn) {
        if (VideoMode() != kTextMode) {
            m.capture.LeavingGraphics(CurrentScreenView(), m.frame, &messages);
            TakeHeldPicture(m);
        }
        if (normalEnd && m.holding && m.backend != nullptr) {
            std::fflush(stdout);   // what the program said shows while the picture waits
            while (m.backend->Hold(m.held)) m.capture.Still(m.held);
        }
        ok = m.capture.Finish(normalEnd, &messages);
    }
    ReleaseEndingSignals();
    const std::string program = m.program.name;
    delete machine;
    machine = nullptr;
    Say(program.c_str(), messages);
    ResetVideo();   // the next machine starts from a dark screen in text mode
    return ok;
}

bool PowerOffAtExit(int status) { return ShutDown(status == 0); }

// A power-on that stopped after the outputs started: what was started is
// removed again.
void Unstart(Machine& m) {
    std::vector<std::string> ignored;
    m.capture.Finish(false, &ignored);
}

} // namespace

// An ending signal noticed: SIGINT, SIGTERM and SIGHUP end the run as the
// platform's own shut-down does, with status 128 + the signal's number;
// SIGQUIT completes the outputs and releases the display, then takes its
// default action (a core dump where those are enabled).
void core::ActOnSignal() {
    const int signal = ActingOnSignal();
    if (signal != SIGQUIT) std::exit(128 + signal);
    Machine& m = TheMachine();
    std::vector<std::string> messages;
    m.capture.Finish(false, &messages);
    m.backend.reset();
    Say(m.program.name, messages);
    std::fflush(stderr);
    DieBySignal(signal);
}

bool PowerOnWith(const ProgramInfo& program, const std::vector<Setting>& settings,
                 std::string* error, RunClock* clock) {
    PowerOff();
    IgnoreWriteSignals();
    Machine& m = TheMachine();
    m.program = program;
    if (clock != nullptr) m.clock = clock;
    CaptureRun run;
    run.settings = &m.settings;
    run.program = program.name;
    run.isKeyScript = [&m](const std::string& path) { return m.script.IsFile(path); };
    run.worldFileAt = WorldFileAt;
    const bool checked = ReadSettings(settings, &m.settings, error) && ReadKeyScript(m, error) &&
                         m.capture.Check(run, error);
    if (!checked) return false;
    // Before the display: its library then leaves these signals to us.
    CatchEndingSignals(program.name, CompleteCaptureOnSignal);
    bool started = OpenDisplay(m, error) && LoadScript(m, error);
    if (started) {
        m.capture.SetPace(ClipPace(m.backend != nullptr, m.settings.fps,
                                   program.boundary == Boundary::kKeyboardPoll, m.clock));
        m.capture.KeepNotices(m.backend != nullptr && m.backend->DrawsOnTerminal());
        if (m.backend != nullptr) m.capture.DisplayShown();
        started = m.capture.Start(error);
    }
    if (!started) {
        Unstart(m);
        m.backend.reset();   // the terminal given back before the message
        ReleaseEndingSignals();
        return false;
    }
    SetDisplayRestoreOnSignal(m.backend != nullptr ? m.backend->RestoreOnSignal() : nullptr);
    m.ticks.Start(ClockMode(m), *m.clock);
    m.poweredOn = true;
    return true;
}

void PowerOn(const ProgramInfo& program) { PowerOn(program, {}); }

void PowerOn(const ProgramInfo& program, const std::vector<Setting>& over) {
    std::vector<Setting> settings = EnvironmentSettings(over);
    settings.insert(settings.end(), over.begin(), over.end());
    std::string error;
    if (!PowerOnWith(program, settings, &error)) {
        std::fprintf(stderr, "%s: %s\n", program.name, error.c_str());
        std::exit(2);
    }
    RegisterEnding(program.name, PowerOffAtExit);
}

void PowerOff() { ShutDown(true); }

void LeavingGraphicsMode() {
    Machine& m = TheMachine();
    if (!m.poweredOn) return;
    std::vector<std::string> messages;
    m.capture.LeavingGraphics(CurrentScreenView(), m.frame, &messages);
    if (m.backend != nullptr) m.backend->LastScreen(CurrentScreenView());
    TakeHeldPicture(m);
    Say(m.program.name, messages);
}

const char* DisplayFailure() {
    Machine& m = TheMachine();
    return m.displayFailure.empty() ? nullptr : m.displayFailure.c_str();
}

uint32_t FramesPassed() { return TheMachine().frame; }

} // namespace pc
