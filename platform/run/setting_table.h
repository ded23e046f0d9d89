// The one table of the stand-in PC's settings.  Each row is one setting:
// the variable it is read from, the viewer's option that sets it over the
// variable, the kind of value it takes, its default and its line of help.
// Everything that names a setting comes from here: reading the variables
// (settings.h), the viewer's command line and its --help (command_line.h),
// the paths made to mean the folder a command was typed in (world.h), and,
// through the build's settings_doc tool, the bash completion, the manual
// page's lists of options and variables and the README's tables.
//
// A new setting is its name in SettingId and its row in kSettingRows, both
// here, and its use where the machine acts on it.
#pragma once

#include <string>
#include <string_view>

namespace pc {

enum class SettingId : int {
    kVideo,
    kTerminal,
    kFps,
    kKeys,
    kRecord,
    kScreenshot,
    kMovie,
    kFullScreen,
    kCount
};
constexpr int kSettingIdCount = static_cast<int>(SettingId::kCount);

enum class SettingKind {
    kChoice,   // one word of `values`
    kRate,     // a whole number from 0 to 1000; `values` holds suggestions
    kScript,   // the path of a key script to read
    kOutput,   // the path of a file to write, ending in `values` (when not "")
    kSwitch,   // an option without a value, and without a variable
};

struct SettingRow {
    SettingId id;
    const char* variable;   // MAZEWALK_...; nullptr for an option alone
    const char* option;     // the viewer's long option, without "--"
    const char* metavar;    // what --help calls its value ("" for a switch)
    SettingKind kind;
    const char* values;     // choices, suggestions or the file's extension
    const char* help;       // the line --help gives it
    const char* takes;      // what it takes, in the README's words (`code` marked)
    const char* fallback;   // its default, in the same words ("" for none)
};

inline constexpr SettingRow kSettingRows[] = {
    {SettingId::kVideo, "MAZEWALK_VIDEO", "video", "DISPLAY", SettingKind::kChoice,
     "window terminal headless", "window, terminal or headless",
     "`window` (SDL2), `terminal` (the terminal on standard input and output), `headless` (no "
     "display)",
     "`window` when a display can be opened; else `terminal` when standard input and output are "
     "both terminals; else `headless`"},
    {SettingId::kTerminal, "MAZEWALK_TERMINAL", "terminal", "PICTURE", SettingKind::kChoice,
     "symbols sixel kitty", "how a terminal draws: symbols, sixel or kitty",
     "`symbols`, `sixel` or `kitty`: how the terminal display draws",
     "what the terminal answers for (kitty, then sixel, else symbols)"},
    {SettingId::kFps, "MAZEWALK_FPS", "fps", "N", SettingKind::kRate, "0 20 35 60",
     "frames a second, 0 to 1000 (0: unpaced); 35",
     "frames per second that a window, a terminal or the page paces to, `0` for unpaced "
     "(headless runs are never paced)",
     "35"},
    {SettingId::kKeys, "MAZEWALK_KEYS", "keys", "FILE", SettingKind::kScript, "",
     "play a key script",
     "a key script to play: a line a moment, `FRAME BYTE ...`, the keyboard's scan codes in "
     "hexadecimal",
     "none"},
    {SettingId::kRecord, "MAZEWALK_RECORD", "record", "FILE", SettingKind::kOutput, "",
     "record the keys of the run, to replay it",
     "a key script to write: every byte the keyboard delivered, with its frame, and the clock's "
     "ticks",
     "none"},
    {SettingId::kScreenshot, "MAZEWALK_SCREENSHOT", "screenshot", "FILE", SettingKind::kOutput,
     ".png", "the last screen as a .png",
     "a `.png` path: the screen when the program leaves graphics mode or ends in it, as an "
     "indexed PNG of the screen's own palette indices",
     "none"},
    {SettingId::kMovie, "MAZEWALK_MOVIE", "movie", "FILE", SettingKind::kOutput, ".gif",
     "every frame as an animated .gif",
     "a `.gif` path: every frame boundary's screen in a graphics mode, as an animated GIF", "none"},
    {SettingId::kFullScreen, nullptr, "fullscreen", "", SettingKind::kSwitch, "",
     "start the window full screen",
     "starts the window full screen (Alt+Enter makes it a window)", ""},
};
static_assert(sizeof kSettingRows / sizeof kSettingRows[0] == kSettingIdCount, "one row a setting");

// The rows, in the order --help and the documents list them.
const SettingRow* SettingRows();
int SettingRowCount();

const SettingRow& RowOf(SettingId id);
// The row of a variable or an option (without "--"), or nullptr.
const SettingRow* RowOfVariable(std::string_view variable);
const SettingRow* RowOfOption(std::string_view option);

// True for the settings whose value is a path (key scripts and outputs).
bool NamesFile(const SettingRow& row);

// What a refused value should have been, for the line that names it:
// "expected window, terminal or headless".
std::string Expected(const SettingRow& row);

} // namespace pc
