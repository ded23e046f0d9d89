// The one table of the stand-in PC's settings.  Each row is one setting:
// the variable it is read from, the viewer's option that sets it over the
// variable, the kind of value it takes, its default and its line of help.
// Everything that names a setting comes from here: reading the variables
// (settings.h), the viewer's command line and its --help (command_line.h),
// the paths made to mean the folder a command was typed in (world.h), and,
// through the build's settings_doc tool, the bash completion, the manual
// page's lists of options and variables and the README's tables.
//
// A new setting is one row here and its use where the machine acts on it.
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
};
constexpr int kSettingIdCount = 8;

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
