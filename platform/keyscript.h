// Key scripts: the text form of a sequence of keyboard bytes, each with the
// frame boundary at which it reaches the program.
//
//   FRAME BYTE [BYTE ...]     FRAME decimal, BYTE two hexadecimal digits
//
// '#' starts a comment, blank lines are skipped, frames never decrease.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct KeyEvent {
    uint32_t frame;
    uint8_t byte;
};

// Parses a script.  On a bad line returns false and sets *error to a text
// naming the line ("line 3: ...").
bool ParseKeyScript(const std::string& text, std::vector<KeyEvent>* events, std::string* error);

// Writes events in the script form, one line per frame that has bytes.
std::string FormatKeyScript(const std::vector<KeyEvent>& events);

} // namespace pc
