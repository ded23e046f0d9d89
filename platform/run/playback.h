// Inside the machine: the key script a run plays (the keys setting, or a
// program's built-in script).
//
// The script is read twice, each time as a stream: once whole at power-on,
// to check every line (a bad line stops the program before anything starts)
// and to learn its last frame and whether it drives the clock (any ticks
// line); then line by line as the frames pass.  Memory stays bounded by one
// line whatever the script's length.  The script is opened without waiting
// (run/inputs.h) and must be a regular file or a pipe (a FIFO with no
// writer reads as an empty script).  A pipe, which cannot be read twice, is
// copied to an unnamed temporary file (in TMPDIR, else /tmp) during the
// first reading, up to kPipedScriptLimit bytes: one that goes on past that
// (an endless writer) is refused.  The script's file stays open to the end
// of the run, so that a recording renamed over it never cuts its reading
// short.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "platform/run/keyscript.h"

namespace pc {

// The most of a key script read from a pipe: 64 MB, about 60 hours of a
// recorded walk.
constexpr uint64_t kPipedScriptLimit = uint64_t{64} << 20;

class ScriptPlayer {
public:
    ScriptPlayer() = default;
    ~ScriptPlayer();
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    // Opens and checks the script at `path`.  False with *error set to a
    // text without the variable's name ("line 3: ...", "cannot open ...").
    bool OpenFile(const std::string& path, std::string* error);
    // The same for a script held in memory.
    bool OpenText(const std::string& text, std::string* error);

    bool IsOpen() const { return in_ != nullptr; }
    bool HasLines() const { return hasLines_; }
    bool HasTicks() const { return hasTicks_; }
    uint32_t LastFrame() const { return lastFrame_; }
    // Every line has been played.
    bool Done() const { return in_ == nullptr || done_; }
    // True when `path` names the file the script was read from.
    bool IsFile(const std::string& path) const;

    // Plays the lines of `frame` (and of any earlier frame not yet played):
    // their bytes appended to *keys, their ticks added to *ticks.  False
    // with *error set when the file cannot be read again or has changed
    // since it was checked.
    bool Play(uint32_t frame, std::deque<uint8_t>* keys, int64_t* ticks, std::string* error);

private:
    bool Check(std::string* error);

    std::FILE* in_ = nullptr;
    std::string text_;               // a script given in memory
    std::unique_ptr<KeyScriptReader> reader_;
    KeyScriptLine next_;
    bool haveNext_ = false;
    bool done_ = true;               // nothing to play until a script is opened
    bool hasLines_ = false;
    bool hasTicks_ = false;
    uint32_t lastFrame_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool fromFile_ = false;
};

} // namespace pc
