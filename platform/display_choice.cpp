// Which display a run gets (the video setting): a window when one can be
// opened, else the terminal when standard input and output are both one,
// else none (headless); or the one asked for, which must open.  Each
// fallback says why in one line on standard error: to headless always, to
// the terminal when a display was named that gave no window (a broken
// DISPLAY); without one, as on a console or over ssh, the terminal is
// what the user expects and nothing is said.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/private/machine_state.h"

namespace pc {
namespace core {
namespace {

// True when the environment names a display for the window to open.
bool DisplayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return true;
    }
    return false;
}

} // namespace

bool OpenDisplay(Machine& m, std::string* error) {
    if (!m.program.usesDisplay || m.settings.video == Settings::Video::kHeadless) return true;
    BackendOptions options;
    options.fps = m.settings.fps;
    options.keyboardPoll = m.program.boundary == Boundary::kKeyboardPoll;
    options.name = m.program.name;
    options.terminalPicture = m.settings.terminalPicture;
    options.fullScreen = m.settings.fullScreen;
    options.clock = m.clock;
    std::string why;
    if (m.settings.video != Settings::Video::kTerminal) m.backend = OpenWindowBackend(options, &why);
    if (m.backend != nullptr) return true;
    // No window: the terminal, when standard input and output are one.
    if (m.settings.video == Settings::Video::kTerminal ||
        (m.settings.video == Settings::Video::kAuto && isatty(STDIN_FILENO) != 0 &&
         isatty(STDOUT_FILENO) != 0)) {
        // Said before the terminal display takes the terminal over.
        const bool said = m.settings.video == Settings::Video::kAuto && DisplayNamed();
        if (said) std::fprintf(stderr, "%s: no window (%s); running in the terminal\n", m.program.name, why.c_str());
        std::string terminalWhy;
        m.backend = OpenTerminalBackend(options, &terminalWhy);
        if (m.backend != nullptr) return true;
        if (m.settings.video == Settings::Video::kTerminal) {
            if (!m.program.reportsDisplayFailure) {
                *error = m.settings.About(SettingId::kVideo) + terminalWhy;
                return false;
            }
            m.displayFailure = terminalWhy;
            return true;
        }
        if (said) {
            std::fprintf(stderr, "%s: no terminal display (%s); running headless\n", m.program.name,
                         terminalWhy.c_str());
            return true;
        }
        why += "; no terminal display: " + terminalWhy;
    }
    if (m.settings.video == Settings::Video::kWindow) {
        if (!m.program.reportsDisplayFailure) {
            *error = m.settings.About(SettingId::kVideo) + why;
            return false;
        }
        m.displayFailure = why;
    } else {
        std::fprintf(stderr, "%s: no window (%s); running headless\n", m.program.name, why.c_str());
    }
    return true;
}

} // namespace core
} // namespace pc
