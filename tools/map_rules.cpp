// The rules a world map must keep (CheckMap, which lists every rule broken),
// and the map's text form, written and read (maze.h).

#include <string>
#include <vector>

#include "tools/art.h"
#include "tools/maze.h"

namespace dataset {

// Checks a map in separate passes that each add at most one line, so an empty list means every
// rule held; passes that depend on the start are skipped when (1, 1) is a wall. FormatMap and
// ParseMap convert between cells and text row by row, two hexadecimal digits a cell, and the
// second reads back what the first writes. ParseMap checks only the count and that each value fits
// a byte; the other rules are left to CheckMap.
std::vector<std::string> CheckMap(const WorldMap& map) {
    std::vector<std::string> problems;
    auto cell = [](int c, int r) { return "(" + std::to_string(c) + ", " + std::to_string(r) + ")"; };
    // One line for a rule that many cells break: the first, and how many more.
    auto more = [](int others) {
        return others == 0 ? std::string() : " (and " + std::to_string(others) + " more)";
    };
    // The increment sits last in the condition, so it counts just the offending cells and equals 0
    // only at the first. The border and reachability passes count the same way.
    int above = 0, firstAbove = -1;
    for (int i = 0; i < kMapCellCount; ++i)
        if (map.cells[static_cast<size_t>(i)] > kWallPictures && above++ == 0) firstAbove = i;
    if (above > 0) {
        const int c = firstAbove % kMapSide, r = firstAbove / kMapSide;
        problems.push_back("cell " + cell(c, r) + " holds " + std::to_string(map.At(c, r)) +
                           ", above 16" + more(above - 1));
    }
    int openBorder = 0;
    std::string firstOpen;
    for (int r = 0; r < kMapSide; ++r)
        for (int c = 0; c < kMapSide; ++c)
            if ((r == 0 || c == 0 || r == kMapSide - 1 || c == kMapSide - 1) && map.At(c, r) == 0 &&
                openBorder++ == 0)
                firstOpen = cell(c, r);
    if (openBorder > 0)
        problems.push_back("border cell " + firstOpen + " is open" + more(openBorder - 1));
    // The rules measured from the start hold only where there is one.
    const bool start = map.At(1, 1) == 0;
    if (!start) problems.push_back("start cell (1, 1) is a wall");
    // Walks east along row 1 and judges only the first wall met. With 64 cells a side, a wall at
    // column 2 is 32 units away and is reported; at column 3 it is 96 and passes.
    for (int c = 2; start && c < kMapSide; ++c)
        if (map.At(c, 1) != 0) {
            const int distance = kMapSide * c - 96;
            if (distance <= 48)
                problems.push_back("a wall " + std::to_string(distance) +
                                   " units ahead of the start (cell " + cell(c, 1) + ")");
            break;
        }
    // Flood fill from the start with an explicit stack. Cells are marked when pushed, not when
    // popped, so none is pushed twice.
    std::vector<uint8_t> seen(kMapCellCount, 0);
    std::vector<int> todo;
    if (start) {
        todo.push_back(kMapSide + 1);
        seen[kMapSide + 1] = 1;
    }
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        const int c = i % kMapSide, r = i / kMapSide;
        const int next[4][2] = {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}};
        for (const auto& n : next) {
            // The border may be open in a bad map, so neighbours can fall outside. Without this
            // test, column 64 would wrap to column 0 of the next row.
            if (n[0] < 0 || n[1] < 0 || n[0] >= kMapSide || n[1] >= kMapSide) continue;
            const int j = kMapSide * n[1] + n[0];
            if (map.cells[static_cast<size_t>(j)] == 0 && !seen[static_cast<size_t>(j)]) {
                seen[static_cast<size_t>(j)] = 1;
                todo.push_back(j);
            }
        }
    }
    int unreached = 0;
    std::string firstUnreached;
    // Without a start nothing has been seen, and every open cell would be reported.
    for (int r = 0; start && r < kMapSide; ++r)
        for (int c = 0; c < kMapSide; ++c)
            if (map.At(c, r) == 0 && !seen[static_cast<size_t>(kMapSide * r + c)] && unreached++ == 0)
                firstUnreached = cell(c, r);
    if (unreached > 0)
        problems.push_back("open cell " + firstUnreached + " cannot be reached from (1, 1)" +
                           more(unreached - 1));
    // Sized for any byte value, because cells above 16 are reported earlier but still used as an
    // index here. Entry 0 collects open neighbours and is ignored.
    bool used[256] = {};
    // Staying off the border guarantees that all four neighbours exist.
    for (int r = 1; r < kMapSide - 1; ++r)
        for (int c = 1; c < kMapSide - 1; ++c) {
            if (map.At(c, r) != 0) continue;
            used[map.At(c + 1, r)] = used[map.At(c - 1, r)] = true;
            used[map.At(c, r + 1)] = used[map.At(c, r - 1)] = true;
        }
    std::vector<int> unused;
    for (int v = 1; v <= kWallPictures; ++v)
        if (!used[v]) unused.push_back(v);
    if (unused.size() == 1) {
        problems.push_back("wall picture " + std::to_string(unused[0]) + " faces no open cell");
    } else if (!unused.empty()) {
        std::string list;
        // Joins the numbers as in "3, 7 and 9".
        for (size_t i = 0; i < unused.size(); ++i)
            list += (i == 0 ? "" : i + 1 == unused.size() ? " and " : ", ") + std::to_string(unused[i]);
        problems.push_back("wall pictures " + list + " face no open cell");
    }
    return problems;
}

std::string FormatMap(const WorldMap& map) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Two digits and a separator for each cell.
    out.reserve(kMapCellCount * 3);
    for (int r = 0; r < kMapSide; ++r) {
        for (int c = 0; c < kMapSide; ++c) {
            const uint8_t v = map.At(c, r);
            // High digit first: 16 is written as "10".
            out += kHex[v >> 4];
            out += kHex[v & 15];
            out += (c == kMapSide - 1) ? '\n' : ' ';
        }
    }
    return out;
}

bool ParseMap(const std::string& text, WorldMap* map, std::string* error) {
    size_t pos = 0;
    int count = 0;
    auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f'; };
    auto digit = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    };
    // Cleared first, so after a failure the map holds the cells read so far and zeros for the
    // rest.
    map->cells.fill(0);
    // Any run of white space separates two numbers, so line breaks need not match the rows.
    while (count < kMapCellCount) {
        while (pos < text.size() && space(text[pos])) ++pos;
        if (pos == text.size()) break;
        const size_t start = pos;
        while (pos < text.size() && !space(text[pos])) ++pos;
        const std::string token = text.substr(start, pos - start);
        unsigned value = 0;
        bool ok = true;
        for (char ch : token) {
            const int d = digit(ch);
            // Testing the value before it grows keeps it at 255 * 16 + 15 or less, so a long token
            // cannot overflow. Leading zeros are accepted: "0010" is 16.
            if (d < 0 || value > 255) {
                ok = false;
                break;
            }
            value = value * 16 + static_cast<unsigned>(d);
        }
        // Repeats the range test for the last digit: "100" reaches 256 just as the loop ends. In
        // the message the number counts from 1 but row and column from 0, so number 65 is row 1,
        // column 0.
        if (!ok || value > 255) {
            *error = "number " + std::to_string(count + 1) + " (row " + std::to_string(count / kMapSide) +
                     ", column " + std::to_string(count % kMapSide) + "), \"" + token +
                     "\", is not a hexadecimal cell value";
            return false;
        }
        map->cells[static_cast<size_t>(count)] = static_cast<uint8_t>(value);
        ++count;
    }
    // Reached with too few numbers when the text ran out early.
    if (count < kMapCellCount) {
        *error = "holds " + std::to_string(count) + " numbers, not 4096";
        return false;
    }
    return true;
}

} // namespace dataset
