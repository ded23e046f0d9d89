// The stand-in PC's settings: each MAZEWALK_ variable's value checked for
// its form.  The files they name are checked where they are opened.

#include "platform/run/settings.h"

#include <cctype>

#include "platform/run/printable.h"

namespace pc {

// Turns a list of names and values into a Settings, stopping at the first value that has the wrong
// form. ReadSettings picks the branch by name and leaves the finer checks to EndsWithPng and
// ParseFps. A variable added to this table needs a branch there too, or a value given for it is
// refused as unknown.
const char* const kSettingNames[] = {"MAZEWALK_VIDEO", "MAZEWALK_KEYS", "MAZEWALK_SCREENSHOT",
                                     "MAZEWALK_RECORD", "MAZEWALK_FPS", "MAZEWALK_TERMINAL",
                                     "MAZEWALK_MOVIE"};
const int kSettingCount = sizeof kSettingNames / sizeof kSettingNames[0];
const char* const kFullScreenSetting = "fullscreen";

namespace {

bool EndsWithPng(const std::string& path) {
    // Five characters are the least that leave a name before the ending. The last test below
    // refuses a bare ending inside a folder: shots/a.PNG passes, shots/.png does not.
    if (path.size() < 5) return false;
    std::string tail = path.substr(path.size() - 4);
    // tolower is undefined for negative values other than EOF, which a plain char of 80h and up
    // can be, hence the cast to unsigned char.
    for (char& ch : tail) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return tail == ".png" && path[path.size() - 5] != '/';
}

} // namespace

bool ParseFps(const std::string& text, int* fps) {
    if (text.empty()) return false;
    int value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + (ch - '0');
        // Checked after each digit, so value is at most 1000 before the next one and never passes
        // 10009. "0035" goes 0, 0, 3, 35 and is accepted; "1001" is refused at its last digit.
        // *fps is written only on success.
        if (value > 1000) return false;   // also keeps the sum from growing
    }
    *fps = value;
    return true;
}

// Entries are applied in order, so a later one for the same name wins. On failure, *settings keeps
// what the earlier entries set.
bool ReadSettings(const std::vector<Setting>& given, Settings* settings, std::string* error) {
    for (const Setting& s : given) {
        // This comes before the name is looked at, so an unknown name with an empty value is
        // passed over as well.
        if (s.value.empty()) continue;        // an empty variable counts as unset
        const std::string shown = s.name + "=" + Printable(s.value);
        if (s.name == "MAZEWALK_VIDEO") {
            if (s.value == "window") {
                settings->video = Settings::Video::kWindow;
            } else if (s.value == "headless") {
                settings->video = Settings::Video::kHeadless;
            } else if (s.value == "terminal") {
                settings->video = Settings::Video::kTerminal;
            } else {
                *error = shown + ": expected window, terminal or headless";
                return false;
            }
        } else if (s.name == "MAZEWALK_TERMINAL") {
            if (s.value != "symbols" && s.value != "sixel" && s.value != "kitty") {
                *error = shown + ": expected symbols, sixel or kitty";
                return false;
            }
            settings->terminalPicture = s.value;
        } else if (s.name == "MAZEWALK_KEYS") {
            settings->keysPath = s.value;
        } else if (s.name == "MAZEWALK_SCREENSHOT") {
            if (!EndsWithPng(s.value)) {
                *error = shown + ": expected the path of a .png file";
                return false;
            }
            settings->screenshotPath = s.value;
        } else if (s.name == "MAZEWALK_RECORD") {
            settings->recordPath = s.value;
        } else if (s.name == "MAZEWALK_MOVIE") {
            settings->moviePath = s.value;   // checked where the clip is made
        } else if (s.name == "MAZEWALK_FPS") {
            if (!ParseFps(s.value, &settings->fps)) {
                *error = shown + ": expected a whole number of frames per second from 0 to 1000";
                return false;
            }
        } else if (s.name == kFullScreenSetting) {
            // The value itself is not looked at: whatever is not empty turns full screen on.
            settings->fullScreen = true;
        } else {
            *error = s.name + ": not a setting of this machine";
            return false;
        }
    }
    return true;
}

} // namespace pc
