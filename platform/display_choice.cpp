// Which display a run gets (the video setting): a window when one can be
// opened, else the terminal when standard input and output are both one,
// else none (headless); or the one asked for, which must open.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/private/machine_state.h"

namespace pc {
namespace core {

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
