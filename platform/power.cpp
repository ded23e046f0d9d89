// Switching the machine on and off: the settings checked, the key script
// read and the outputs opened before anything else happens; at the end the
// screenshot written, the recording and the clips completed, the display
// released; and an ending signal acted on.

#include "platform/machine.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "platform/private/machine_state.h"
#include "platform/run/ending.h"
#include "platform/run/outfile.h"
#include "platform/run/printable.h"
#include "platform/video.h"
#include "platform/video_state.h"

namespace pc {

using namespace core;

namespace {

// Opens and checks the MAZEWALK_KEYS script.  Done before anything else is
// opened or written, so that a bad script stops the program with nothing
// started, and so that a recording into the same file replays it first.
bool ReadKeyScript(Machine& m, std::string* error) {
    if (m.settings.keysPath.empty()) return true;
    std::string why;
    if (!m.script.OpenFile(m.settings.keysPath, &why)) {
        *error = Shown("MAZEWALK_KEYS", m.settings.keysPath) + why;
        return false;
    }
    return true;
}

// Once the display is known: a headless run without a script plays the
// built-in one, and a headless run of a program that must end gets its Esc.
bool LoadScript(Machine& m, std::string* error) {
    if (m.settings.keysPath.empty() && m.backend == nullptr && m.program.builtinScript != nullptr) {
        std::string why;
        if (!m.script.OpenText(m.program.builtinScript, &why)) {
            *error = std::string(m.program.name) + ": built-in key script: " + why;
            return false;
        }
    }
    if (m.backend == nullptr && m.program.escAfterScript) {
        m.escScheduled = true;
        m.escFrame = m.script.HasLines() ? m.script.LastFrame() + 1 : 0;
    }
    return true;
}

// An output's folder must take a new file: checked now, with a file made
// and removed there, so that a run does not go to its end for nothing.
bool ProbeOutput(const char* variable, const std::string& path, std::string* error) {
    if (path.empty()) return true;
    OutputFile probe;
    std::string why;
    if (!probe.Open(path, &why)) {
        *error = Shown(variable, path) + why;
        return false;
    }
    probe.Abandon();
    return true;
}

// No two outputs may write one file: the later would silently replace the
// earlier.  Refused at power-on, naming both settings.
bool CheckOutputsDistinct(const Settings& settings, std::string* error) {
    const struct {
        const char* name;
        const std::string& path;
    } outputs[] = {{"MAZEWALK_SCREENSHOT", settings.screenshotPath},
                   {"MAZEWALK_RECORD", settings.recordPath},
                   {"MAZEWALK_MOVIE", settings.moviePath}};
    for (size_t i = 0; i < std::size(outputs); ++i) {
        for (size_t k = i + 1; k < std::size(outputs); ++k) {
            if (outputs[i].path.empty() || outputs[k].path.empty()) continue;
            if (!SameOutputFile(outputs[i].path, outputs[k].path)) continue;
            *error = Shown(outputs[k].name, outputs[k].path) + "the same file as " +
                     std::string(outputs[i].name) + "=" + Printable(outputs[i].path);
            return false;
        }
    }
    return true;
}

// Every setting checked, and every output's folder tried, before any
// output is opened: a refused setting leaves nothing behind.
bool CheckSettings(Machine& m, std::string* error) {
    const Settings& s = m.settings;
    return ProbeOutput("MAZEWALK_SCREENSHOT", s.screenshotPath, error) &&
           ProbeOutput("MAZEWALK_RECORD", s.recordPath, error) && m.movies.Check(s.moviePath, error) &&
           CheckOutputsDistinct(s, error);
}

bool StartRecording(Machine& m, std::string* error) {
    const std::string& path = m.settings.recordPath;
    if (path.empty()) return true;
    std::string why;
    if (!m.recorder.Open(path, &why)) {
        *error = Shown("MAZEWALK_RECORD", path) + why;
        return false;
    }
    m.recordOverScript = m.script.IsFile(path);
    if (m.recordOverScript) m.recorder.DiscardOnRescue();
    return true;
}

// Writes the screenshot now; false with *message set when it cannot be.
bool WriteScreenshot(Machine& m, std::string* message) {
    const char* why = nullptr;
    if (SaveScreenshot(m.settings.screenshotPath.c_str(), &why)) return true;
    *message = Shown("MAZEWALK_SCREENSHOT", m.settings.screenshotPath) + why;
    m.outputFailed = true;
    return false;
}

// Ends the recording: renamed over its target, except that a run which did
// not end normally leaves a key script it was recording over as it was.
void FinishRecording(Machine& m, bool normalEnd, std::vector<std::string>* messages) {
    std::string why;
    if (!m.recorder.Finish(normalEnd || !m.recordOverScript, &why)) {
        messages->push_back(Shown("MAZEWALK_RECORD", m.settings.recordPath) + why);
        m.outputFailed = true;
    }
}

// The tick source a run starts with: a script with ticks lines drives the
// clock; a recorded run raises real time's ticks only at boundaries.
TickSource::Mode ClockMode(const Machine& m) {
    if (m.script.HasTicks()) return TickSource::Mode::kScripted;
    if (m.recorder.IsOpen()) return TickSource::Mode::kAtBoundaries;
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

// Switches the machine off: the screenshot when the screen is still in a
// graphics mode, the recording finished, the display released (the backend
// destroyed, which restores what it changed), then the messages.  False
// when an output could not be written, during the run or now.
bool ShutDown(bool normalEnd) {
    if (machine == nullptr) return true;
    Machine& m = M();
    std::vector<std::string> messages;
    if (m.poweredOn) {
        std::string message;
        if (VideoMode() != kTextMode && !m.settings.screenshotPath.empty() &&
            !WriteScreenshot(m, &message))
            messages.push_back(message);
        if (VideoMode() != kTextMode) TakeHeldPicture(m);
        if (normalEnd && m.holding && m.backend != nullptr) {
            std::fflush(stdout);   // what the program said shows while the picture waits
            m.backend->Hold(m.held);
        }
        FinishRecording(m, normalEnd, &messages);
        if (VideoMode() != kTextMode) m.movies.LeavingGraphics(CurrentScreenView(), m.frame);
        if (!m.movies.Stop()) m.outputFailed = true;
    }
    const bool ok = !m.outputFailed;
    ReleaseEndingSignals();
    delete machine;
    machine = nullptr;
    for (const std::string& line : messages) std::fprintf(stderr, "%s\n", line.c_str());
    ResetVideo();   // the next machine starts from a dark screen in text mode
    return ok;
}

bool PowerOffAtExit(int status) { return ShutDown(status == 0); }

} // namespace

// An ending signal noticed: SIGINT, SIGTERM and SIGHUP end the run as the
// platform's own shut-down does, with status 128 + the signal's number;
// SIGQUIT finishes the recording and releases the display, then takes its
// default action (a core dump where those are enabled).
void core::ActOnSignal() {
    const int signal = ActingOnSignal();
    if (signal != SIGQUIT) std::exit(128 + signal);
    Machine& m = M();
    std::vector<std::string> messages;
    FinishRecording(m, false, &messages);
    m.movies.Stop();
    m.backend.reset();
    for (const std::string& line : messages) std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    DieBySignal(signal);
}

bool PowerOnWith(const ProgramInfo& program, const std::vector<Setting>& settings,
                 std::string* error) {
    PowerOff();
    Machine& m = M();
    m.program = program;
    const bool checked = ReadSettings(settings, &m.settings, error) && ReadKeyScript(m, error) &&
                         CheckSettings(m, error);
    if (!checked) return false;
    if (!StartRecording(m, error)) return false;
    if (!m.movies.Start(m.settings.moviePath, program.name, error)) {
        m.recorder.Finish(false, error);
        return false;
    }
    // Before the display: its library then leaves these signals to us.
    CatchEndingSignals(program.name);
    if (!OpenDisplay(m, error) || !LoadScript(m, error)) {
        m.recorder.Finish(false, error);
        ReleaseEndingSignals();
        return false;
    }
    m.movies.SetPace(MoviePace(m.backend != nullptr, m.settings.fps,
                               program.boundary == Boundary::kKeyboardPoll));
    m.ticks.Start(ClockMode(m));
    m.poweredOn = true;
    return true;
}

void PowerOn(const ProgramInfo& program) { PowerOn(program, {}); }

void PowerOn(const ProgramInfo& program, const std::vector<Setting>& over) {
    std::vector<Setting> settings;
    for (int i = 0; i < kSettingCount; ++i) {
        bool overridden = false;
        for (const Setting& s : over) overridden = overridden || s.name == kSettingNames[i];
        if (const char* value = std::getenv(kSettingNames[i]); value != nullptr && !overridden)
            settings.push_back({kSettingNames[i], value});
    }
    settings.insert(settings.end(), over.begin(), over.end());
    std::string error;
    if (!PowerOnWith(program, settings, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(2);
    }
    RegisterEnding(program.name, PowerOffAtExit);
}

void PowerOff() { ShutDown(true); }

void LeavingGraphicsMode() {
    if (M().poweredOn) M().movies.LeavingGraphics(CurrentScreenView(), M().frame);
    Machine& m = M();
    if (m.poweredOn && m.backend != nullptr) m.backend->LastScreen(CurrentScreenView());
    TakeHeldPicture(m);
    if (!m.poweredOn || m.settings.screenshotPath.empty()) return;
    std::string message;
    if (!WriteScreenshot(m, &message)) std::fprintf(stderr, "%s\n", message.c_str());
}

const char* DisplayFailure() {
    Machine& m = M();
    return m.displayFailure.empty() ? nullptr : m.displayFailure.c_str();
}

bool HasWindow() { return M().backend != nullptr; }

uint32_t FramesPassed() { return M().frame; }

} // namespace pc
