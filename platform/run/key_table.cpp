// Looking up the table of the keys (key_table.h), and --help's paragraph.

#include "platform/run/key_table.h"

#include <algorithm>

namespace pc {
namespace {

// Looks keys up by plain scans of two constant tables, kGroups for names and headings and kKeyRows
// for the keys. KeyRowsOf returns pointers into kKeyRows, which stay valid for the whole run, and
// KeysHelp builds its text from them. A new KeyGroup needs its row in kGroups: without one
// KeyGroupName gives "" and KeysHelp prints the keys with no heading.
struct GroupName {
    KeyGroup group;
    const char* name;      // in documents' markers
    const char* heading;   // in --help
};

constexpr GroupName kGroups[] = {
    {KeyGroup::kViewer, "viewer", "Keys:"},
    {KeyGroup::kPatterngen, "patterngen", "Keys:"},
    {KeyGroup::kWindow, "window", "In a window:"},
    {KeyGroup::kGamepad, "gamepad", "With a gamepad, in a window:"},
    {KeyGroup::kTerminal, "terminal", "In a terminal:"},
    {KeyGroup::kPage, "page", "In the web page:"},
};

// The words without their `code` marks.
std::string Plain(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p)
        if (*p != '`') out += *p;
    return out;
}

} // namespace

const char* KeyGroupName(KeyGroup group) {
    for (const GroupName& g : kGroups)
        if (g.group == group) return g.name;
    return "";
}

bool KeyGroupNamed(const std::string& name, KeyGroup* group) {
    for (const GroupName& g : kGroups) {
        if (name == g.name) {
            *group = g.group;
            return true;
        }
    }
    return false;
}

std::vector<const KeyRow*> KeyRowsOf(KeyGroup group) {
    std::vector<const KeyRow*> rows;
    for (const KeyRow& row : kKeyRows)
        if (row.group == group) rows.push_back(&row);
    return rows;
}

std::string KeysHelp(const std::vector<KeyGroup>& groups) {
    std::string text;
    for (const KeyGroup group : groups) {
        std::string lines;
        for (const KeyRow* row : KeyRowsOf(group)) {
            if (row->brief == nullptr) continue;
            std::string start = "  " + std::string(row->keys);
            // The text starts at column 27, or two spaces after longer keys: "  Esc" is filled
            // from 5 to 27, a start of 30 goes to 32.
            start.resize(std::max<size_t>(start.size() + 2, 27), ' ');
            lines += start + Plain(row->brief) + "\n";
        }
        // A group whose rows all lack a brief, such as kGamepad, gets no heading either.
        if (lines.empty()) continue;
        for (const GroupName& g : kGroups)
            if (g.group == group) text += std::string(g.heading) + "\n";
        text += lines;
    }
    return text;
}

} // namespace pc
