// The stand-in PC's settings: each value's form checked by its row of the
// table.  The files they name are checked where they are opened.

#include "platform/run/settings.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/run/printable.h"

namespace pc {
namespace {

// "NAME=VALUE" or the option as typed, quoted printably.
std::string Label(const Setting& s) {
    // The whole NAME=VALUE goes through Printable, not the value alone; the form the user typed is
    // preferred when there is one.
    return Printable(s.given.empty() ? s.name + "=" + s.value : s.given);
}

bool IsWordOf(const char* words, const std::string& value) {
    std::istringstream in(words);
    for (std::string word; in >> word;)
        if (word == value) return true;
    return false;
}

// A file name (not only a folder) ending in `extension`, in any case.
bool EndsWith(const std::string& path, const std::string& extension) {
    if (extension.empty()) return true;
    // Equal length is refused too: a bare ".gif" has no name before its extension, and the index
    // below would drop under zero.
    if (path.size() <= extension.size()) return false;
    std::string tail = path.substr(path.size() - extension.size());
    for (char& ch : tail) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Only the path's tail was lowered, so the table's extensions must be lower case. "a.GIF"
    // passes; "out/.gif" fails on the slash.
    return tail == extension && path[path.size() - extension.size() - 1] != '/';
}

} // namespace

std::string SettingName(const SettingRow& row) {
    return row.variable != nullptr ? row.variable : row.option;
}

std::string Settings::Named(SettingId id) const {
    const std::string& given = given_[static_cast<int>(id)];
    return given.empty() ? SettingName(RowOf(id)) : given;
}

void Settings::Note(SettingId id, const Setting& s) {
    // Stored even when empty, so a later empty setting clears an earlier path, and the next line
    // clears its label with it.
    if (NamesFile(RowOf(id))) paths_[static_cast<int>(id)] = s.value;
    given_[static_cast<int>(id)] = s.value.empty() ? "" : Label(s);
}

bool ParseFps(const std::string& text, int* fps) {
    if (text.empty()) return false;
    int value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        // value is at most 1000 before this step, so the result is at most 10009 and fits an int;
        // "0035" gives 35.
        value = value * 10 + (ch - '0');
        if (value > 1000) return false;   // also keeps the sum from growing
    }
    *fps = value;
    return true;
}

bool ReadSettings(const std::vector<Setting>& given, Settings* settings, std::string* error) {
    for (const Setting& s : given) {
        const SettingRow* row = RowOfVariable(s.name);
        if (row == nullptr) {
            row = RowOfOption(s.name);
            // An option's name is accepted only for a switch: "fullscreen" passes, while "keys" is
            // refused and has to come as MAZEWALK_KEYS.
            if (row != nullptr && row->kind != SettingKind::kSwitch) row = nullptr;
        }
        if (row == nullptr) {
            *error = Printable(s.name) + ": not a setting of this machine";
            return false;
        }
        // Noted before the form is checked, so a refused value has already been recorded in
        // settings.
        settings->Note(row->id, s);
        // This covers switches as well: one needs some non-empty value to reach the case that
        // turns it on.
        if (s.value.empty()) continue;        // an empty variable counts as unset
        bool good = true;
        switch (row->kind) {
        case SettingKind::kChoice: good = IsWordOf(row->values, s.value); break;
        // ParseFps writes fps only on success, so a refused rate leaves the earlier one in place.
        case SettingKind::kRate: good = ParseFps(s.value, &settings->fps); break;
        case SettingKind::kOutput: good = EndsWith(s.value, row->values); break;
        case SettingKind::kScript:
        case SettingKind::kSwitch: break;
        }
        if (!good) {
            *error = Label(s) + ": " + Expected(*row);
            return false;
        }
        switch (row->id) {
        case SettingId::kVideo:
            // IsWordOf has already limited the value to the row's words, so the last branch can
            // only mean headless.
            settings->video = s.value == "window"     ? Settings::Video::kWindow
                              : s.value == "terminal" ? Settings::Video::kTerminal
                                                      : Settings::Video::kHeadless;
            break;
        case SettingId::kTerminal: settings->terminalPicture = s.value; break;
        case SettingId::kFullScreen: settings->fullScreen = true; break;
        default: break;
        }
    }
    return true;
}

std::vector<Setting> EnvironmentSettings(const std::vector<Setting>& over) {
    std::vector<Setting> settings;
    for (int i = 0; i < SettingRowCount(); ++i) {
        const SettingRow& row = SettingRows()[i];
        if (row.variable == nullptr) continue;
        bool overridden = false;
        for (const Setting& s : over) overridden = overridden || s.name == row.variable;
        // A variable set to nothing still goes into the list; ReadSettings then skips its value.
        if (const char* value = std::getenv(row.variable); value != nullptr && !overridden)
            settings.push_back({row.variable, value, ""});
    }
    return settings;
}

} // namespace pc
