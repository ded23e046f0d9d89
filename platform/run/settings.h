// The settings of a run, read and checked before anything else is opened
// or written: each given as a variable (from the environment) or as the
// viewer's option, its value's form checked by its row of the table
// (setting_table.h).  The files they name are checked where they are opened.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/run/setting_table.h"

namespace pc {

// One setting as given: its variable's name (for an option without a
// variable, the option's name) and its value.  `given` is how the user
// typed it when that was not NAME=VALUE ("--keys=walk.keys" for an option:
// a path made absolute for the run is still shown as typed).
struct Setting {
    Setting(std::string name_, std::string value_, std::string given_ = "")
        : name(std::move(name_)), value(std::move(value_)), given(std::move(given_)) {}
    std::string name;
    std::string value;
    std::string given;
};

struct Settings {
    enum class Video { kAuto, kWindow, kTerminal, kHeadless } video = Video::kAuto;
    std::string terminalPicture;   // "" (detect), symbols, sixel, kitty
    int fps = 35;
    bool fullScreen = false;       // a window starts full screen

    // The path a setting names ("" when it was not given).
    const std::string& Path(SettingId id) const { return paths_[static_cast<int>(id)]; }
    // How a setting was given, for a message about it: "--keys=walk.keys",
    // or the variable and its value from the environment, its value quoted
    // printably.  The variable's name alone when it was not given.
    std::string Named(SettingId id) const;
    // The start of a message about the setting: "--keys=walk.keys: ".
    std::string About(SettingId id) const { return Named(id) + ": "; }

    // Notes a setting as given: its path (for a setting that names a
    // file) and how it was given.
    void Note(SettingId id, const Setting& given);

private:
    std::string paths_[kSettingIdCount];
    std::string given_[kSettingIdCount];
};

// The variables (and, for a switch, the option) as a setting names them.
std::string SettingName(const SettingRow& row);

// Checks each value's form, a later setting of the same name over an
// earlier one.  False with *error set to one line naming the setting as it
// was given ("--fps=abc: expected ...", or the variable and its value).
bool ReadSettings(const std::vector<Setting>& given, Settings* settings, std::string* error);

// The settings the environment gives: every row's variable that is set,
// except those named in `over` (the command line's, which take precedence).
std::vector<Setting> EnvironmentSettings(const std::vector<Setting>& over);

// A whole number of frames per second, 0 to 1000, leading zeros allowed.
bool ParseFps(const std::string& text, int* fps);

} // namespace pc
