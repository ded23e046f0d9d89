// Key scripts: the text form of a sequence of keyboard bytes and timer
// ticks, each with the frame boundary at which it reaches the program.
//
//   FRAME BYTE [BYTE ...]     FRAME decimal, BYTE two hexadecimal digits
//   FRAME ticks N             N timer ticks raised at that boundary
//
// '#' starts a comment, blank lines are skipped, frames never decrease.  A
// UTF-8 byte-order mark before the first line is skipped.  A line holds at
// most kKeyScriptLineLimit bytes (its newline not counted), so that a script
// is read in bounded memory whatever its length; the ticks of a script add
// up to at most kKeyScriptTicksLimit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pc {

constexpr size_t kKeyScriptLineLimit = 4096;
constexpr int64_t kKeyScriptTicksLimit = 2147483647;   // the clock's 32-bit signed range
// The largest frame the machine plays (a headless run's Esc then still has
// a frame of its own); the text form itself allows any 32-bit frame.
constexpr uint32_t kKeyScriptFrameLimit = 0x80000000u;  // 2^31

struct KeyEvent {
    uint32_t frame;
    uint8_t byte;
};

struct TickEvent {
    uint32_t frame;
    uint32_t ticks;
};

// One line that says something.
struct KeyScriptLine {
    uint32_t frame = 0;
    bool isTicks = false;          // "FRAME ticks N"
    uint32_t ticks = 0;            // N of a ticks line
    std::vector<uint8_t> bytes;    // the bytes of a byte line
};

// Reads a script from a stream one line at a time.  Errors name the line
// ("line 3: ..."), quoting its text through Printable.
class KeyScriptReader {
public:
    // `frameLimit`: frames above it are errors.  `copy`, when given, gets
    // every byte read (a stream that cannot be read twice is kept so), up
    // to `copyLimit` bytes: a byte past that is an error ("longer than N
    // bytes", Overlong() true).
    explicit KeyScriptReader(std::FILE* in, uint64_t frameLimit = 0xFFFFFFFFu,
                             std::FILE* copy = nullptr, uint64_t copyLimit = UINT64_MAX);

    // The next line that says something: true with *line set; false at the
    // end of the stream or on an error (then Error() is not empty).
    bool Next(KeyScriptLine* line);

    const std::string& Error() const { return error_; }
    bool HasTicks() const { return hasTicks_; }
    // The error is the copy's limit reached.
    bool Overlong() const { return overlong_; }

private:
    bool ReadLine();

    std::FILE* in_;
    std::FILE* copy_;
    uint64_t copyLimit_;
    uint64_t copied_ = 0;
    bool overlong_ = false;
    uint64_t frameLimit_;
    std::string text_;             // the current line
    int number_ = 0;
    bool seenLine_ = false;        // a line said something: frames are ordered from it
    uint32_t lastFrame_ = 0;
    int64_t totalTicks_ = 0;
    bool hasTicks_ = false;
    std::string error_;
};

// Parses a whole script held in memory (any 32-bit frame).  On a bad line
// returns false and sets *error to a text naming the line ("line 3: ...").
// This form keeps the bytes only: ticks lines are checked and left out.
bool ParseKeyScript(const std::string& text, std::vector<KeyEvent>* events, std::string* error);

// The same keeping the ticks lines too.
bool ParseKeyScript(const std::string& text, std::vector<KeyEvent>* events,
                    std::vector<TickEvent>* ticks, std::string* error);

// The most bytes the writers put on one line: a frame with more takes
// several lines, each well within kKeyScriptLineLimit.
constexpr size_t kKeyScriptBytesPerLine = 32;

// Writes events in the script form, the bytes of each frame in lines of at
// most kKeyScriptBytesPerLine.
std::string FormatKeyScript(const std::vector<KeyEvent>& events);

// One frame's bytes as lines of at most kKeyScriptBytesPerLine ("" for no
// bytes), each with its newline.
std::string FormatKeyLines(uint32_t frame, const uint8_t* bytes, size_t count);

// One line of each kind, with its newline (FormatKeyLine puts every byte
// given on its one line).
std::string FormatKeyLine(uint32_t frame, const uint8_t* bytes, size_t count);
std::string FormatTicksLine(uint32_t frame, int64_t ticks);

} // namespace pc
