// The stand-in PC's core: the interrupt vector table, the 8259's in-service
// bit for the keyboard, the keyboard controller's ports, the timer tick, the
// console's kbhit and getch, and the frame boundary that ties them to the
// display backend.
//
// Not emulated: the CPU's interrupt flag, interrupt priorities beyond the
// keyboard's in-service bit, the BIOS data area, typematic timing (a window
// resends make codes as the host repeats them), and the timer's own IRQ 0
// handler (1Ch is raised directly, once per tick).
//
// Everything runs on the program's thread.  Interrupts are raised only at
// frame boundaries and, for the timer on the real-time clock, also when a
// vector is read or set, so that ticks due before a handler was installed go
// to the handler that was in place when they fell due.
//
// Kept in modules of their own: the settings (settings.cpp), the key script
// played (playback.cpp) and recorded (recording.cpp), the tick source
// (tick_source.cpp), the ending signals (signals.cpp), the exit status
// (ending.cpp), the clips of the screen (movie.cpp) and the BIOS keyboard
// handler with its buffer (bios_keyboard.cpp).

#include "platform/machine.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten/heap.h>
#endif
#include <unistd.h>

#include "platform/backend.h"
#include "platform/bios_keyboard.h"
#include "platform/clock.h"
#include "platform/conio.h"
#include "platform/ending.h"
#include "platform/interrupts.h"
#include "platform/memory.h"
#include "platform/movie.h"
#include "platform/outfile.h"
#include "platform/picture_folder.h"
#include "platform/playback.h"
#include "platform/ports.h"
#include "platform/printable.h"
#include "platform/recording.h"
#include "platform/settings.h"
#include "platform/signals.h"
#include "platform/tick_source.h"
#include "platform/video.h"
#include "platform/video_state.h"

namespace pc {
namespace {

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

Machine* machine = nullptr;

void BiosKeyboardHandler();
void BiosTickHandler();

Machine& M() {
    if (machine == nullptr) {
        machine = new Machine;
        machine->vectors[kKeyboardVector] = BiosKeyboardHandler;
        machine->vectors[kUserTickVector] = BiosTickHandler;
    }
    return *machine;
}

// ---- power-on ------------------------------------------------------------

std::string Shown(const char* variable, const std::string& path) {
    return std::string(variable) + "=" + Printable(path) + ": ";
}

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

// The screenshot's folder must take a new file: checked now, with a file
// made and removed there, so that a run does not go to its end for nothing.
bool CheckScreenshotPath(const std::string& path, std::string* error) {
    if (path.empty()) return true;
    OutputFile probe;
    std::string why;
    if (!probe.Open(path, &why)) {
        *error = Shown("MAZEWALK_SCREENSHOT", path) + why;
        return false;
    }
    probe.Abandon();
    return true;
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

void ActOnSignal();

// The points at which the machine notices an ending signal.
inline void NoticeSignal() {
    if (PendingEndingSignal() != 0 && !M().inInterrupt) ActOnSignal();
}

// ---- interrupts ----------------------------------------------------------

void RaiseTick() {
    Machine& m = M();
    ++m.ticks.raised;
    m.inInterrupt = true;
    m.vectors[kUserTickVector]();
    m.inInterrupt = false;
}

// On the real-time clock: every tick due so far.
void RaiseDueTicks() {
    Machine& m = M();
    if (m.inInterrupt || m.ticks.CurrentMode() != TickSource::Mode::kRealTime) return;
    const int64_t due = m.ticks.Due();
    while (m.ticks.raised < due) RaiseTick();
}

void RaiseKeyboard() {
    Machine& m = M();
    if (m.inInterrupt) return;
    while (!m.pendingKeys.empty() && (m.picInService & kIrq1Bit) == 0) {
        const uint8_t byte = m.pendingKeys.front();
        m.pendingKeys.pop_front();
        m.port60 = byte;
        m.picInService |= kIrq1Bit;
        m.recorder.Byte(byte);
        m.inInterrupt = true;
        m.vectors[kKeyboardVector]();
        m.inInterrupt = false;
    }
}

void BiosKeyboardHandler() { M().bios.Interrupt(); }

void BiosTickHandler() { ++M().biosTickCalls; }

} // namespace

// ---- power ---------------------------------------------------------------

namespace {

// The tick source a run starts with: a script with ticks lines drives the
// clock; a recorded run raises real time's ticks only at boundaries.
TickSource::Mode ClockMode(const Machine& m) {
    if (m.script.HasTicks()) return TickSource::Mode::kScripted;
    if (m.recorder.IsOpen()) return TickSource::Mode::kAtBoundaries;
    return TickSource::Mode::kRealTime;
}

bool OpenDisplay(Machine& m, std::string* error) {
    if (!m.program.usesDisplay || m.settings.video == Settings::Video::kHeadless) return true;
    BackendOptions options;
    options.fps = m.settings.fps;
    options.keyboardPoll = m.program.boundary == Boundary::kKeyboardPoll;
    options.name = m.program.name;
    options.terminalPicture = m.settings.terminalPicture;
    options.screenshotFolder = ScreenshotFolder();
    std::string why;
    if (m.settings.video != Settings::Video::kTerminal) m.backend = OpenWindowBackend(options, &why);
    if (m.backend != nullptr) return true;
    // No window: the terminal, when standard input and output are one.
    if (m.settings.video == Settings::Video::kTerminal ||
        (m.settings.video == Settings::Video::kAuto && isatty(STDIN_FILENO) != 0 &&
         isatty(STDOUT_FILENO) != 0)) {
        std::string terminalWhy;
        m.backend = OpenTerminalBackend(options, &terminalWhy);
        if (m.backend != nullptr) return true;
        if (m.settings.video == Settings::Video::kTerminal) {
            if (!m.program.reportsDisplayFailure) {
                *error = "MAZEWALK_VIDEO=terminal: " + terminalWhy;
                return false;
            }
            m.displayFailure = terminalWhy;
            return true;
        }
        why += "; no terminal display: " + terminalWhy;
    }
    if (m.settings.video == Settings::Video::kWindow) {
        if (!m.program.reportsDisplayFailure) {
            *error = "MAZEWALK_VIDEO=window: " + why;
            return false;
        }
        m.displayFailure = why;
    } else {
        std::fprintf(stderr, "%s: no window (%s); running headless\n", m.program.name, why.c_str());
    }
    return true;
}

// Switches the machine off: the screenshot when the screen is still in a
// graphics mode, the recording finished, the display released (the backend
// destroyed, which restores what it changed), then the messages.  False
// when an output could not be written, during the run or now.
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

// An ending signal noticed: SIGINT, SIGTERM and SIGHUP end the run as the
// platform's own shut-down does, with status 128 + the signal's number;
// SIGQUIT finishes the recording and releases the display, then takes its
// default action (a core dump where those are enabled).
void ActOnSignal() {
    const int signal = PendingEndingSignal();
    StopSignalGrace();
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

} // namespace

bool PowerOffAtExit(int status) { return ShutDown(status == 0); }

bool PowerOnWith(const ProgramInfo& program, const std::vector<Setting>& settings,
                 std::string* error) {
    PowerOff();
    Machine& m = M();
    m.program = program;
    const bool started = ReadSettings(settings, &m.settings, error) && ReadKeyScript(m, error) &&
                         CheckScreenshotPath(m.settings.screenshotPath, error) &&
                         StartRecording(m, error) &&
                         m.movies.Start(m.settings.moviePath, program.name, error);
    if (!started) return false;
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

void PowerOn(const ProgramInfo& program) {
    std::vector<Setting> settings;
    for (int i = 0; i < kSettingCount; ++i) {
        if (const char* value = std::getenv(kSettingNames[i]))
            settings.push_back({kSettingNames[i], value});
    }
    std::string error;
    if (!PowerOnWith(program, settings, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(2);
    }
    RegisterEnding(program.name);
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

void FrameBoundary() {
    Machine& m = M();
    if (m.inInterrupt) return;
    NoticeSignal();
    const uint32_t frame = m.frame;
    // In a window the real-time clock takes over from the script's at the
    // first boundary after its last line (headless, nothing else comes).
    if (m.ticks.CurrentMode() == TickSource::Mode::kScripted && m.backend != nullptr &&
        frame > m.script.LastFrame())
        m.ticks.Switch(m.recorder.IsOpen() ? TickSource::Mode::kAtBoundaries
                                           : TickSource::Mode::kRealTime);
    int64_t scriptTicks = 0;
    std::string why;
    if (!m.script.Play(frame, &m.pendingKeys, &scriptTicks, &why)) {
        std::fprintf(stderr, "%s%s\n", Shown("MAZEWALK_KEYS", m.settings.keysPath).c_str(),
                     why.c_str());
        std::exit(2);
    }
    if (m.escScheduled && frame == m.escFrame) {
        m.pendingKeys.push_back(0x01);
        m.pendingKeys.push_back(0x81);
    }
    const ScreenView screen = CurrentScreenView();
    bool clipToggle = false;
    if (m.backend != nullptr) {
        std::vector<uint8_t> keys;
        bool closing = false;
        m.backend->Frame(screen, &keys, &closing);
        clipToggle = m.backend->TakeClipToggle();
        NoticeSignal();
        m.pendingKeys.insert(m.pendingKeys.end(), keys.begin(), keys.end());
        if (closing && !m.closeSent) {
            m.closeSent = true;
            m.pendingKeys.insert(m.pendingKeys.end(), m.program.closeKeys.begin(),
                                 m.program.closeKeys.end());
        }
    }
    if (!m.pendingKeys.empty()) m.keyArrived = true;
    int64_t ticks = 0;
    m.movies.Boundary(screen, frame, clipToggle);
    switch (m.ticks.CurrentMode()) {
    case TickSource::Mode::kRealTime:
        RaiseDueTicks();
        RaiseKeyboard();
        break;
    case TickSource::Mode::kAtBoundaries:
        RaiseKeyboard();
        ticks = m.ticks.Due() - m.ticks.raised;
        break;
    case TickSource::Mode::kScripted:
        RaiseKeyboard();
        ticks = scriptTicks;
        break;
    }
    for (int64_t i = 0; i < ticks; ++i) RaiseTick();
    m.recorder.EndFrame(frame, ticks);
    m.frame = frame + 1;
}

// ---- ports ---------------------------------------------------------------

uint8_t inp(uint16_t port) {
    Machine& m = M();
    switch (port) {
    case kKeyboardDataPort:
        return m.port60;
    case kSystemControlPort:
        return m.port61;
    case kVgaInputStatusPort:
        if (m.program.boundary == Boundary::kRetraceWait) FrameBoundary();
        return 0;   // never in vertical retrace
    default:
        return 0xFF;
    }
}

void outp(uint16_t port, uint8_t value) {
    Machine& m = M();
    switch (port) {
    case kSystemControlPort:
        if ((m.port61 & 0x80) != 0 && (value & 0x80) == 0) ++m.acks;
        m.port61 = value;
        break;
    case kPicCommandPort:
        if (value == kEndOfInterrupt) m.picInService &= static_cast<uint8_t>(~kIrq1Bit);
        break;
    default:
        break;
    }
}

uint32_t KeyboardAcks() { return M().acks; }

// ---- vectors -------------------------------------------------------------

Isr GetVector(uint8_t number) {
    NoticeSignal();
    RaiseDueTicks();
    return M().vectors[number];
}

void SetVector(uint8_t number, Isr handler) {
    NoticeSignal();
    RaiseDueTicks();
    M().vectors[number] = handler;
}

uint32_t BiosTickHandlerCalls() { return M().biosTickCalls; }

// ---- clock and memory ----------------------------------------------------

double FineTicks() {
    NoticeSignal();
    return M().ticks.Fine();
}

int32_t ClockTicks() {
    NoticeSignal();
    return M().ticks.Clock();
}

uint64_t FreeMemoryBytes() {
#ifdef __EMSCRIPTEN__
    // In a page: what the module's memory can still grow by.
    return emscripten_get_heap_max() - *emscripten_get_sbrk_ptr();
#endif
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t value = 0;
    std::string unit;
    while (in >> key >> value >> unit) {
        if (key == "MemAvailable:") return value * 1024;
    }
    return 0;
}

// ---- console -------------------------------------------------------------

int kbhit() {
    Machine& m = M();
    // Every poll is a boundary, also while the second half of a key waits.
    if (m.program.boundary == Boundary::kKeyboardPoll) {
        FrameBoundary();
    } else {
        NoticeSignal();
        RaiseDueTicks();
    }
    return m.bios.KeyWaiting() ? 1 : 0;
}

int getch() {
    Machine& m = M();
    while (!m.bios.KeyWaiting()) {
        // Nothing more can arrive headless once the script is played out.
        const bool scriptDone = m.script.Done() && m.pendingKeys.empty() &&
                                !(m.escScheduled && m.frame <= m.escFrame);
        if (m.backend == nullptr && scriptDone) return 0;
        FrameBoundary();
    }
    return m.bios.Read();
}

} // namespace pc
