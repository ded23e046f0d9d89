// world.map's text form, written (FormatMap) and read and checked
// (ReadMapText; maze.h).  Words that are not cell values are quoted through
// pc::Printable, the viewer's own quoting, so that a map holding control
// bytes cannot drive the terminal its check is shown on.

#include <string>
#include <vector>

#include "platform/run/printable.h"
#include "tools/maze.h"

namespace dataset {
namespace {

constexpr size_t kQuotedWordBytes = 24;   // a longer word is shown cut short

bool IsSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// The word's value, or -1 when it is not one to three hexadecimal digits
// of at most ff (a leading zero or two allowed).
int CellValue(const std::string& word) {
    if (word.empty() || word.size() > 3) return -1;
    int value = 0;
    for (char ch : word) {
        const int d = HexDigit(ch);
        if (d < 0) return -1;
        value = value * 16 + d;
    }
    return value > 255 ? -1 : value;
}

std::string Quoted(const std::string& word) {
    if (word.size() <= kQuotedWordBytes) return "\"" + pc::Printable(word) + "\"";
    return "\"" + pc::Printable(word.substr(0, kQuotedWordBytes)) + "...\" (" + std::to_string(word.size()) +
           " bytes)";
}

} // namespace

std::string FormatMap(const WorldMap& map) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(kMapCellCount * 3);
    for (int r = 0; r < kMapSide; ++r) {
        for (int c = 0; c < kMapSide; ++c) {
            const uint8_t v = map.At(c, r);
            out += kHex[v >> 4];
            out += kHex[v & 15];
            out += (c == kMapSide - 1) ? '\n' : ' ';
        }
    }
    return out;
}

std::vector<MapProblem> ReadMapText(const std::string& text, WorldMap* map) {
    map->cells.fill(0);
    std::vector<MapProblem> problems;
    size_t count = 0;          // every word, numbers or not
    size_t bad = 0;
    bool reading = true;       // the viewer reads no further than a bad word
    size_t pos = 0;
    while (true) {
        while (pos < text.size() && IsSpace(text[pos])) ++pos;
        if (pos == text.size()) break;
        const size_t start = pos;
        while (pos < text.size() && !IsSpace(text[pos])) ++pos;
        const std::string word = text.substr(start, pos - start);
        const int value = CellValue(word);
        if (value < 0) {
            if (bad++ == 0) {
                const int c = static_cast<int>(count % kMapSide), r = static_cast<int>(count / kMapSide);
                const bool inMap = count < static_cast<size_t>(kMapCellCount);
                problems.push_back({inMap ? c : -1, inMap ? r : -1,
                                    "number " + std::to_string(count + 1) +
                                        (inMap ? " (row " + std::to_string(r) + ", column " + std::to_string(c) + ")"
                                               : std::string()) +
                                        ", " + Quoted(word) + ", is not a hexadecimal cell value",
                                    false});
            }
            reading = false;
        } else if (reading && count < static_cast<size_t>(kMapCellCount)) {
            map->cells[count] = static_cast<uint8_t>(value);
        }
        ++count;
    }
    if (bad > 1) problems.back().text += " (and " + std::to_string(bad - 1) + " more)";
    if (count != static_cast<size_t>(kMapCellCount))
        problems.push_back({-1, -1, "holds " + std::to_string(count) + " numbers, not exactly 4096" +
                                        (count < static_cast<size_t>(kMapCellCount)
                                             ? " (the viewer leaves the cells it does not reach open floor)"
                                             : " (the viewer ignores those after the 4096th)"),
                                    false});
    for (MapProblem& p : FindMapProblems(*map)) problems.push_back(std::move(p));
    return problems;
}

} // namespace dataset
