// The settings of a run (the MAZEWALK_ variables), read and checked before
// anything else is opened or written.
#pragma once

#include <string>
#include <vector>

namespace pc {

// One setting as given: a variable's name and its value.
struct Setting {
    std::string name;
    std::string value;
};

struct Settings {
    enum class Video { kAuto, kWindow, kTerminal, kHeadless } video = Video::kAuto;
    std::string terminalPicture;   // MAZEWALK_TERMINAL: "" (detect), symbols, sixel, kitty
    std::string keysPath;
    std::string screenshotPath;
    std::string recordPath;
    std::string moviePath;
    int fps = 35;
    bool fullScreen = false;       // a window starts full screen (--fullscreen)
};

// The variables PowerOn reads from the environment.
extern const char* const kSettingNames[];
extern const int kSettingCount;

// The setting that the viewer's --fullscreen gives (value "1"); it has no
// variable, so PowerOn never reads it from the environment.
extern const char* const kFullScreenSetting;

// Checks each value's form (not the files it names).  False with *error set
// to one line naming the variable.
bool ReadSettings(const std::vector<Setting>& given, Settings* settings, std::string* error);

// A whole number of frames per second, 0 to 1000, leading zeros allowed.
bool ParseFps(const std::string& text, int* fps);

} // namespace pc
