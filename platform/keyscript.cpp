// Key script text: parsing with line-numbered errors, and writing.

#include "platform/keyscript.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace pc {
namespace {

// Gives -1 for anything but a hexadecimal digit of either case, so the caller must test the sign
// before it computes with the result.
int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

} // namespace

// Empty text is a valid script without events. On failure *events keeps the bytes accepted before
// the bad word, so use it only after true.
bool ParseKeyScript(const std::string& text, std::vector<KeyEvent>* events, std::string* error) {
    events->clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    uint32_t lastFrame = 0;
    while (std::getline(lines, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;   // blank or comment only
        const std::string where = "line " + std::to_string(number) + ": ";
        uint64_t frame = 0;
        for (char ch : word) {
            // The cast matters: isdigit is undefined for a negative char. A sign is refused here
            // too.
            if (!std::isdigit(static_cast<unsigned char>(ch))) {
                *error = where + "frame '" + word + "' is not a decimal number";
                return false;
            }
            frame = frame * 10 + static_cast<uint64_t>(ch - '0');
            // Tested after each digit, so frame is at most 4294967295 * 10 + 9 here and cannot
            // wrap in 64 bits.
            if (frame > 0xFFFFFFFFu) {
                *error = where + "frame " + word + " is too large";
                return false;
            }
        }
        // An equal frame passes: its bytes join those of the line before.
        if (!events->empty() && frame < lastFrame) {
            *error = where + "frame " + word + " comes before frame " + std::to_string(lastFrame);
            return false;
        }
        lastFrame = static_cast<uint32_t>(frame);
        int bytes = 0;
        while (words >> word) {
            if (word.size() != 2 || HexDigit(word[0]) < 0 || HexDigit(word[1]) < 0) {
                *error = where + "'" + word + "' is not a byte of two hexadecimal digits";
                return false;
            }
            // "1C" gives 1 * 16 + 12 = 28.
            events->push_back({lastFrame, static_cast<uint8_t>(HexDigit(word[0]) * 16 + HexDigit(word[1]))});
            ++bytes;
        }
        if (bytes == 0) {
            *error = where + "frame " + std::to_string(lastFrame) + " has no bytes";
            return false;
        }
    }
    return true;
}

// Events keep their given order, and ParseKeyScript reads the text back only if their frames never
// decrease.
std::string FormatKeyScript(const std::vector<KeyEvent>& events) {
    std::string out;
    for (size_t i = 0; i < events.size(); ++i) {
        char piece[16];
        // A new frame starts a line: (5, 01), (5, 81), (9, 1C) become "5 01 81" and "9 1C".
        if (i == 0 || events[i].frame != events[i - 1].frame) {
            if (i != 0) out += '\n';
            std::snprintf(piece, sizeof piece, "%u", static_cast<unsigned>(events[i].frame));
            out += piece;
        }
        std::snprintf(piece, sizeof piece, " %02X", static_cast<unsigned>(events[i].byte));
        out += piece;
    }
    // Ends the last line; no events give an empty text.
    if (!out.empty()) out += '\n';
    return out;
}

} // namespace pc
