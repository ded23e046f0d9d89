// The stand-in PC's core: settings, the interrupt vector table, the 8259's
// in-service bit for the keyboard, the keyboard controller's ports, the BIOS
// keyboard handler and buffer, the timer tick, and the frame boundary that
// ties them to the display backend.
//
// Not emulated: the CPU's interrupt flag, interrupt priorities beyond the
// keyboard's in-service bit, the BIOS data area, typematic timing (a window
// resends make codes as the host repeats them), and the timer's own IRQ 0
// handler (1Ch is raised directly, once per tick).
//
// Everything runs on the program's thread.  Interrupts are raised only at
// frame boundaries and, for the timer, also when a vector is read or set, so
// that ticks due before a handler was installed go to the handler that was
// in place when they fell due.

#include "platform/machine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/conio.h"
#include "platform/interrupts.h"
#include "platform/keyscript.h"
#include "platform/memory.h"
#include "platform/picture_folder.h"
#include "platform/ports.h"
#include "platform/video.h"
#include "platform/video_state.h"

namespace pc {
namespace {

constexpr uint8_t kIrq1Bit = 0x02;   // keyboard's bit in the in-service register

struct Settings {
    enum class Video { kAuto, kWindow, kHeadless } video = Video::kAuto;
    std::string keysPath;
    std::string screenshotPath;
    std::string recordPath;
    int fps = 35;
};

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

    // BIOS keyboard buffer: scan code in the high byte, character in the low.
    std::deque<uint16_t> biosBuffer;
    bool biosExtendedPrefix = false;
    int pendingScan = -1;                // second half of a getch() of 0
    uint32_t biosTickCalls = 0;

    // Timer.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    int64_t ticksRaised = 0;

    // Key script and recording.
    std::vector<KeyEvent> script;
    size_t scriptNext = 0;
    bool escScheduled = false;
    uint32_t escFrame = 0;
    bool closeSent = false;
    std::vector<KeyEvent> recorded;

    uint32_t frame = 0;
    bool poweredOn = false;

    // The picture to hold at the end (ProgramInfo::holdLastPicture).
    bool keyArrived = false;
    bool holding = false;
    ScreenView held{};
    std::vector<uint8_t> heldPixels;
    uint8_t heldPalette[256][3] = {};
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

// ---- settings ------------------------------------------------------------

bool ParseFps(const std::string& text, int* fps) {
    if (text.empty() || text.size() > 4) return false;
    int value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + (ch - '0');
    }
    if (value > 1000) return false;
    *fps = value;
    return true;
}

bool EndsWithPng(const std::string& path) {
    if (path.size() < 5) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& ch : tail) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return tail == ".png" && path[path.size() - 5] != '/';
}

bool ReadSettings(const std::vector<Setting>& given, Settings* settings, std::string* error) {
    for (const Setting& s : given) {
        if (s.value.empty()) continue;        // an empty variable counts as unset
        if (s.name == "MAZEWALK_VIDEO") {
            if (s.value == "window") {
                settings->video = Settings::Video::kWindow;
            } else if (s.value == "headless") {
                settings->video = Settings::Video::kHeadless;
            } else if (s.value == "terminal") {
                *error = "MAZEWALK_VIDEO=terminal: this build has no terminal display; use window or headless";
                return false;
            } else {
                *error = "MAZEWALK_VIDEO=" + s.value + ": expected window or headless";
                return false;
            }
        } else if (s.name == "MAZEWALK_KEYS") {
            settings->keysPath = s.value;
        } else if (s.name == "MAZEWALK_SCREENSHOT") {
            if (!EndsWithPng(s.value)) {
                *error = "MAZEWALK_SCREENSHOT=" + s.value + ": expected the path of a .png file";
                return false;
            }
            settings->screenshotPath = s.value;
        } else if (s.name == "MAZEWALK_RECORD") {
            settings->recordPath = s.value;
        } else if (s.name == "MAZEWALK_FPS") {
            if (!ParseFps(s.value, &settings->fps)) {
                *error = "MAZEWALK_FPS=" + s.value +
                         ": expected a whole number of frames per second from 0 to 1000";
                return false;
            }
        } else {
            *error = s.name + ": not a setting of this machine";
            return false;
        }
    }
    return true;
}

// Reads and parses the MAZEWALK_KEYS script.  Done before anything else is
// opened or written, so that a bad script stops the program with nothing
// started, and so that a recording into the same file replays it first.
bool ReadKeyScript(Machine& m, std::string* error) {
    if (m.settings.keysPath.empty()) return true;
    const std::string where = "MAZEWALK_KEYS=" + m.settings.keysPath + ": ";
    std::FILE* in = std::fopen(m.settings.keysPath.c_str(), "rb");
    if (in == nullptr) {
        *error = where + "cannot open the key script: " + std::strerror(errno);
        return false;
    }
    std::string text;
    char block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0) text.append(block, got);
    const bool failed = std::ferror(in) != 0;
    const int readErrno = errno;
    std::fclose(in);
    if (failed) {
        *error = where + "cannot read the key script: " + std::strerror(readErrno);
        return false;
    }
    std::string why;
    if (!ParseKeyScript(text, &m.script, &why)) {
        *error = where + why;
        return false;
    }
    return true;
}

// Once the display is known: a headless run without a script plays the
// built-in one, and a headless run of a program that must end gets its Esc.
bool LoadScript(Machine& m, std::string* error) {
    if (m.settings.keysPath.empty() && m.backend == nullptr && m.program.builtinScript != nullptr) {
        std::string why;
        if (!ParseKeyScript(m.program.builtinScript, &m.script, &why)) {
            *error = std::string(m.program.name) + ": built-in key script: " + why;
            return false;
        }
    }
    if (m.backend == nullptr && m.program.escAfterScript) {
        m.escScheduled = true;
        m.escFrame = m.script.empty() ? 0 : m.script.back().frame + 1;
    }
    return true;
}

bool CheckRecordPath(const std::string& path, std::string* error) {
    if (path.empty()) return true;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        *error = "MAZEWALK_RECORD=" + path + ": cannot write the recording: " + std::strerror(errno);
        return false;
    }
    std::fclose(f);
    return true;
}

void PowerOffAtExit() { PowerOff(); }

// ---- interrupts ----------------------------------------------------------

void RaiseDueTicks() {
    Machine& m = M();
    if (m.inInterrupt) return;
    const int64_t due = ClockTicks();
    while (m.ticksRaised < due) {
        ++m.ticksRaised;
        m.inInterrupt = true;
        m.vectors[kUserTickVector]();
        m.inInterrupt = false;
    }
}

void RaiseKeyboard() {
    Machine& m = M();
    if (m.inInterrupt) return;
    while (!m.pendingKeys.empty() && (m.picInService & kIrq1Bit) == 0) {
        const uint8_t byte = m.pendingKeys.front();
        m.pendingKeys.pop_front();
        m.port60 = byte;
        m.picInService |= kIrq1Bit;
        if (!m.settings.recordPath.empty()) m.recorded.push_back({m.frame, byte});
        m.inInterrupt = true;
        m.vectors[kKeyboardVector]();
        m.inInterrupt = false;
    }
}

// Characters of the keys whose make codes the BIOS turns into one (no shift
// state is kept: letters come out lower case).
char BiosCharacter(uint8_t scan) {
    static const char kRow1[] = "1234567890-=";      // 02h..0Dh
    static const char kRow2[] = "qwertyuiop[]";      // 10h..1Bh
    static const char kRow3[] = "asdfghjkl;'`";      // 1Eh..29h
    static const char kRow4[] = "\\zxcvbnm,./";      // 2Bh..35h
    if (scan == 0x01) return 27;
    if (scan >= 0x02 && scan <= 0x0D) return kRow1[scan - 0x02];
    if (scan == 0x0E) return 8;
    if (scan == 0x0F) return 9;
    if (scan >= 0x10 && scan <= 0x1B) return kRow2[scan - 0x10];
    if (scan == 0x1C) return 13;
    if (scan >= 0x1E && scan <= 0x29) return kRow3[scan - 0x1E];
    if (scan >= 0x2B && scan <= 0x35) return kRow4[scan - 0x2B];
    if (scan == 0x39) return ' ';
    return 0;
}

bool IsModifier(uint8_t scan) {
    return scan == 0x1D || scan == 0x2A || scan == 0x36 || scan == 0x38 || scan == 0x3A ||
           scan == 0x45 || scan == 0x46;
}

void BiosKeyboardHandler() {
    Machine& m = M();
    const uint8_t byte = inp(kKeyboardDataPort);
    const uint8_t control = inp(kSystemControlPort);
    outp(kSystemControlPort, control | 0x80);
    outp(kSystemControlPort, control);
    if (byte == 0xE0) {
        m.biosExtendedPrefix = true;
    } else {
        const bool extended = m.biosExtendedPrefix;
        m.biosExtendedPrefix = false;
        if (byte < 0x80 && !IsModifier(byte) && m.biosBuffer.size() < 15) {
            const char ch = extended ? 0 : BiosCharacter(byte);
            m.biosBuffer.push_back(
                static_cast<uint16_t>((byte << 8) | static_cast<uint8_t>(ch)));
        }
    }
    outp(kPicCommandPort, kEndOfInterrupt);
}

void BiosTickHandler() { ++M().biosTickCalls; }

ScreenView CurrentScreen() {
    static uint8_t palette[256][3];
    ScreenView view{VideoMode(), 0, 0, nullptr, palette, 256};
    if (view.mode == kMode13h) {
        view.width = kMode13hWidth;
        view.height = kMode13hHeight;
        view.pixels = VideoMemory();
        for (int i = 0; i < kDacRegisters; ++i) {
            const auto rgb = DacRegister(i);
            for (int k = 0; k < 3; ++k) palette[i][k] = static_cast<uint8_t>((rgb[k] * 255 + 31) / 63);
        }
    } else if (view.mode == kMode12h) {
        view.width = kMode12hWidth;
        view.height = kMode12hHeight;
        view.pixels = HighResScreen();
        view.palette = kEgaColours;
        view.colours = 16;
    }
    return view;
}

} // namespace

// ---- power ---------------------------------------------------------------

bool PowerOnWith(const ProgramInfo& program, const std::vector<Setting>& settings,
                 std::string* error) {
    PowerOff();
    Machine& m = M();
    m.program = program;
    if (!ReadSettings(settings, &m.settings, error)) return false;
    if (!ReadKeyScript(m, error)) return false;
    if (!CheckRecordPath(m.settings.recordPath, error)) return false;
    if (program.usesDisplay && m.settings.video != Settings::Video::kHeadless) {
        BackendOptions options;
        options.fps = m.settings.fps;
        options.keyboardPoll = program.boundary == Boundary::kKeyboardPoll;
        options.name = program.name;
        options.screenshotFolder = ScreenshotFolder();
        std::string why;
        m.backend = OpenWindowBackend(options, &why);
        if (m.backend == nullptr) {
            if (m.settings.video == Settings::Video::kWindow) {
                if (!program.reportsDisplayFailure) {
                    *error = "MAZEWALK_VIDEO=window: " + why;
                    return false;
                }
                m.displayFailure = why;
            } else {
                std::fprintf(stderr, "%s: no window (%s); running headless\n", program.name,
                             why.c_str());
            }
        }
    }
    if (!LoadScript(m, error)) return false;
    m.start = std::chrono::steady_clock::now();
    m.poweredOn = true;
    return true;
}

void PowerOn(const ProgramInfo& program) {
    static const char* const kNames[] = {"MAZEWALK_VIDEO", "MAZEWALK_KEYS", "MAZEWALK_SCREENSHOT",
                                         "MAZEWALK_RECORD", "MAZEWALK_FPS"};
    std::vector<Setting> settings;
    for (const char* name : kNames) {
        if (const char* value = std::getenv(name)) settings.push_back({name, value});
    }
    std::string error;
    if (!PowerOnWith(program, settings, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(2);
    }
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(PowerOffAtExit);
    }
}

void PowerOff() {
    if (machine == nullptr) return;
    Machine& m = M();
    if (m.poweredOn) {
        if (VideoMode() != kTextMode) LeavingGraphicsMode();
        if (m.holding && m.backend != nullptr) {
            std::fflush(stdout);   // what the program said shows while the picture waits
            m.backend->Hold(m.held);
        }
        if (!m.settings.recordPath.empty()) {
            std::FILE* f = std::fopen(m.settings.recordPath.c_str(), "wb");
            const std::string text = FormatKeyScript(m.recorded);
            if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size() ||
                std::fclose(f) != 0) {
                std::fprintf(stderr, "MAZEWALK_RECORD=%s: cannot write the recording\n",
                             m.settings.recordPath.c_str());
            }
        }
    }
    delete machine;
    machine = nullptr;
    ResetVideo();   // the next machine starts from a dark screen in text mode
}

void LeavingGraphicsMode() {
    Machine& m = M();
    if (m.poweredOn && m.program.holdLastPicture && m.backend != nullptr && !m.keyArrived) {
        const ScreenView now = CurrentScreen();
        m.heldPixels.assign(now.pixels, now.pixels + static_cast<size_t>(now.width) * now.height);
        for (int i = 0; i < now.colours; ++i)
            for (int k = 0; k < 3; ++k) m.heldPalette[i][k] = now.palette[i][k];
        m.held = now;
        m.held.pixels = m.heldPixels.data();
        m.held.palette = m.heldPalette;
        m.holding = true;
    }
    if (!m.poweredOn || m.settings.screenshotPath.empty()) return;
    const char* why = nullptr;
    if (!SaveScreenshot(m.settings.screenshotPath.c_str(), &why))
        std::fprintf(stderr, "MAZEWALK_SCREENSHOT=%s: %s\n", m.settings.screenshotPath.c_str(), why);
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
    const uint32_t frame = m.frame;
    while (m.scriptNext < m.script.size() && m.script[m.scriptNext].frame <= frame)
        m.pendingKeys.push_back(m.script[m.scriptNext++].byte);
    if (m.escScheduled && frame == m.escFrame) {
        m.pendingKeys.push_back(0x01);
        m.pendingKeys.push_back(0x81);
    }
    if (m.backend != nullptr) {
        std::vector<uint8_t> keys;
        bool closing = false;
        m.backend->Frame(CurrentScreen(), &keys, &closing);
        m.pendingKeys.insert(m.pendingKeys.end(), keys.begin(), keys.end());
        if (closing && !m.closeSent) {
            m.closeSent = true;
            m.pendingKeys.insert(m.pendingKeys.end(), m.program.closeKeys.begin(),
                                 m.program.closeKeys.end());
        }
    }
    if (!m.pendingKeys.empty()) m.keyArrived = true;
    RaiseDueTicks();
    RaiseKeyboard();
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
    RaiseDueTicks();
    return M().vectors[number];
}

void SetVector(uint8_t number, Isr handler) {
    RaiseDueTicks();
    M().vectors[number] = handler;
}

uint32_t BiosTickHandlerCalls() { return M().biosTickCalls; }

// ---- clock and memory ----------------------------------------------------

double FineTicks() {
    const auto elapsed = std::chrono::steady_clock::now() - M().start;
    return std::chrono::duration<double>(elapsed).count() * kTicksPerSecond;
}

int32_t ClockTicks() {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now() - M().start)
                        .count();
    // 18.2 ticks a second: ticks = ns * 182 / 10^10, truncated (the product
    // stays within 64 bits for runs of over a year).
    return static_cast<int32_t>(static_cast<int64_t>(ns) * 182 / 10000000000LL);
}

uint64_t FreeMemoryBytes() {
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
        RaiseDueTicks();
    }
    return m.pendingScan >= 0 || !m.biosBuffer.empty() ? 1 : 0;
}

int getch() {
    Machine& m = M();
    if (m.pendingScan >= 0) {
        const int scan = m.pendingScan;
        m.pendingScan = -1;
        return scan;
    }
    while (m.biosBuffer.empty()) {
        // Nothing more can arrive headless once the script is played out.
        const bool scriptDone = m.scriptNext >= m.script.size() && m.pendingKeys.empty() &&
                                !(m.escScheduled && m.frame <= m.escFrame);
        if (m.backend == nullptr && scriptDone) return 0;
        FrameBoundary();
    }
    const uint16_t key = m.biosBuffer.front();
    m.biosBuffer.pop_front();
    if ((key & 0xFF) == 0) {
        m.pendingScan = key >> 8;
        return 0;
    }
    return key & 0xFF;
}

} // namespace pc
