// The table of the stand-in PC's settings: see setting_table.h.

#include "platform/run/setting_table.h"

#include <sstream>
#include <vector>

namespace pc {
namespace {

constexpr SettingRow kRows[] = {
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
constexpr int kRowCount = sizeof kRows / sizeof kRows[0];
static_assert(kRowCount == kSettingIdCount, "one row a setting");

constexpr bool RowsInIdOrder() {
    for (int i = 0; i < kRowCount; ++i)
        if (static_cast<int>(kRows[i].id) != i) return false;
    return true;
}
static_assert(RowsInIdOrder(), "the rows follow SettingId, so that RowOf is an index");

std::vector<std::string> Words(const char* text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

} // namespace

const SettingRow* SettingRows() { return kRows; }
int SettingRowCount() { return kRowCount; }

const SettingRow& RowOf(SettingId id) { return kRows[static_cast<int>(id)]; }

const SettingRow* RowOfVariable(std::string_view variable) {
    for (const SettingRow& row : kRows)
        if (row.variable != nullptr && variable == row.variable) return &row;
    return nullptr;
}

const SettingRow* RowOfOption(std::string_view option) {
    for (const SettingRow& row : kRows)
        if (option == row.option) return &row;
    return nullptr;
}

bool NamesFile(const SettingRow& row) {
    return row.kind == SettingKind::kScript || row.kind == SettingKind::kOutput;
}

std::string Expected(const SettingRow& row) {
    switch (row.kind) {
    case SettingKind::kChoice: {
        const std::vector<std::string> words = Words(row.values);
        std::string text = "expected ";
        for (size_t i = 0; i < words.size(); ++i) {
            if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
            text += words[i];
        }
        return text;
    }
    case SettingKind::kRate: return "expected a whole number of frames per second from 0 to 1000";
    case SettingKind::kOutput:
        if (row.values[0] != '\0') return std::string("expected the path of a ") + row.values + " file";
        return "expected the path of a file";
    case SettingKind::kScript: return "expected the path of a key script";
    case SettingKind::kSwitch: return "takes no value";
    }
    return "";
}

} // namespace pc
