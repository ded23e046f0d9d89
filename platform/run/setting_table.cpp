// Looking up the table of the stand-in PC's settings (setting_table.h).

#include "platform/run/setting_table.h"

#include <sstream>
#include <vector>

namespace pc {
namespace {

// Looks settings up in the constant row table and words the complaint for a refused value. Lookup
// by id is plain indexing, which holds because the loop below runs at compile time and stops the
// build if a row sits out of enum order. Lookups by variable or option scan the rows and return a
// pointer into the table, so callers own nothing.
constexpr bool RowsInIdOrder() {
    for (int i = 0; i < kSettingIdCount; ++i)
        if (static_cast<int>(kSettingRows[i].id) != i) return false;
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

const SettingRow* SettingRows() { return kSettingRows; }
int SettingRowCount() { return kSettingIdCount; }

const SettingRow& RowOf(SettingId id) { return kSettingRows[static_cast<int>(id)]; }

const SettingRow* RowOfVariable(std::string_view variable) {
    for (const SettingRow& row : kSettingRows)
        if (row.variable != nullptr && variable == row.variable) return &row;
    return nullptr;
}

const SettingRow* RowOfOption(std::string_view option) {
    for (const SettingRow& row : kSettingRows)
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
            // Joins the words in table order: for "window terminal headless", i = 1 adds ", " and
            // i = 2, the last, adds " or ", giving "window, terminal or headless".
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
    // Reached only by a kind that has no case above.
    return "";
}

} // namespace pc
