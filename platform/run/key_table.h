// The one table of the keys: what each key does in the programs and on each
// display, a row a key (or a few keys that go together).  Everything that
// lists the keys comes from here: the keys paragraph of mazewalk's and
// patterngen's --help (KeysHelp), and, through the build's settings_doc
// tool, the manual pages' KEYS sections and the README's tables of keys.
//
// The keys themselves are the displays' to send (the window's scan code
// table, the terminal's key reader, the page's key names) and the
// programs' to act on; this table only says it, once.
#pragma once

#include <string>
#include <vector>

namespace pc {

enum class KeyGroup {
    kViewer,       // mazewalk's keys, on every display
    kPatterngen,   // patterngen's
    kWindow,       // the window's own (SDL2)
    kGamepad,      // a gamepad in the window
    kTerminal,     // the terminal display's
    kPage,         // the web page's
};

struct KeyRow {
    KeyGroup group;
    const char* keys;    // as a keyboard names them: "Up, Down", "Shift+F12"
    const char* does;    // what it does, in the README's words (`code` marked)
    const char* brief;   // the same for --help, in a few words; nullptr: left out
};

inline constexpr KeyRow kKeyRows[] = {
    {KeyGroup::kViewer, "Up, Down", "step forward, back", "step forward, back"},
    {KeyGroup::kViewer, "Left, Right", "turn by 6 degrees", "turn by 6 degrees"},
    {KeyGroup::kViewer, "keypad + and -",
     "change the projection scale, one step of 1000 a pass, from 1000 to 20000",
     "change the scale"},
    {KeyGroup::kViewer, "main-row = and -",
     "the same, for keyboards without a keypad: a window sends their own codes, then keypad plus "
     "or minus (`0D 4E`, `0C 4A`); the terminal and the page send keypad plus and minus",
     "the same, without a keypad"},
    {KeyGroup::kViewer, "Esc", "ends the run when it is released; the report follows",
     "end the run (when released)"},

    {KeyGroup::kPatterngen, "any key",
     "while it draws: ends the run at once, leaving `eggcartn.pcx` empty",
     "while it draws: end the run, the file left empty"},
    {KeyGroup::kPatterngen, "any key, or closing the window",
     "once it has drawn, in a window (\"press a key or close\" in its title): ends the run", nullptr},

    {KeyGroup::kWindow, "Alt+Enter",
     "full screen and back, also without a window manager (the window then covers the display "
     "itself, and the second Alt+Enter puts it back where it was)",
     "full screen and back"},
    {KeyGroup::kWindow, "F12",
     "saves a numbered screenshot into `$XDG_PICTURES_DIR/mazewalk/` (the pictures folder of "
     "`~/.config/user-dirs.dirs`, else `~/Pictures/mazewalk/`) and prints its full path",
     "a screenshot into $XDG_PICTURES_DIR/mazewalk"},
    {KeyGroup::kWindow, "Shift+F12",
     "starts a clip, and ends it when pressed again: a numbered animated GIF in the same folder",
     "start a clip there, and end it"},
    {KeyGroup::kWindow, "closing the window", "ends the program as its own keys would",
     "end the run"},

    {KeyGroup::kGamepad, "d-pad, left stick",
     "the arrow keys (the stick once pushed past its dead zone, about a third of the way, and "
     "let go once back within a quarter)",
     nullptr},
    {KeyGroup::kGamepad, "right, left shoulder button", "keypad plus, keypad minus", nullptr},
    {KeyGroup::kGamepad, "Start", "Esc", nullptr},
    {KeyGroup::kGamepad, "any button", "closes `patterngen`'s window once it keeps its picture",
     nullptr},

    {KeyGroup::kTerminal, "Esc",
     "told from the start of an escape sequence when no further byte follows within 50 ms",
     nullptr},
    {KeyGroup::kTerminal, "F12, Shift+F12",
     "where the terminal sends them (xterm's function keys, the kitty keyboard protocol): save a "
     "numbered screenshot and start or end a numbered clip, the same files as the window's; the "
     "lines that name them are printed after the run, once the terminal is given back",
     "a screenshot, a clip (where the terminal sends them)"},
    {KeyGroup::kTerminal, "Ctrl+C", "ends the run at once, as SIGINT does (status 130, no report)",
     "end the run at once"},
    {KeyGroup::kTerminal, "Ctrl+Z",
     "gives the terminal back and stops; `fg` takes it again, draws the whole picture afresh, "
     "and the run goes on",
     "give the terminal back; fg takes it again"},

    {KeyGroup::kPage, "F",
     "full screen and back (without Ctrl, Alt or Meta, which leave it the browser's); the "
     "programs never get it",
     nullptr},
    {KeyGroup::kPage, "on-screen keys",
     "arrows, minus, plus and Esc, on phones and tablets (Touch keys, or `?touch=1`, shows them "
     "anywhere)",
     nullptr},
    {KeyGroup::kPage, "a gamepad",
     "as in the window: d-pad and left stick the arrows (the stick past half way; of a pad that "
     "is not of the browser's standard layout, the stick only), shoulders keypad minus and "
     "plus, Start Esc",
     nullptr},
};

// The group's name in documents ("viewer", "window", ...), and the group of
// such a name (false for none).
const char* KeyGroupName(KeyGroup group);
bool KeyGroupNamed(const std::string& name, KeyGroup* group);

// The rows of a group, in the table's order.
std::vector<const KeyRow*> KeyRowsOf(KeyGroup group);

// The keys paragraph of --help: each group's rows that have a brief, under
// the group's heading ("Keys:" for the first, "In a window:", ...).
std::string KeysHelp(const std::vector<KeyGroup>& groups);

} // namespace pc
