// Playing a key script as the frames pass: see playback.h.

#include "platform/run/playback.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace pc {

// Plays a key script from one stream that is read twice. OpenFile or OpenText puts the script in
// in_ and hands over to Check, which runs through the lines, rewinds and leaves a fresh reader_
// for Play to draw from. Play then holds at most one line ahead, in next_. The destructor drops
// reader_ before it closes in_, since the reader works on that stream.
ScriptPlayer::~ScriptPlayer() {
    reader_.reset();
    if (in_ != nullptr) std::fclose(in_);
}

bool ScriptPlayer::OpenFile(const std::string& path, std::string* error) {
    in_ = std::fopen(path.c_str(), "rb");
    if (in_ == nullptr) {
        *error = std::string("cannot open the key script: ") + std::strerror(errno);
        return false;
    }
    // On Linux fopen in read mode succeeds on a directory, so the kind of file is looked at before
    // any line is read.
    struct stat info;
    if (::fstat(fileno(in_), &info) != 0) {
        *error = std::string("cannot read the key script: ") + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        *error = std::string("cannot read the key script: ") + std::strerror(EISDIR);
        return false;
    }
    fromFile_ = true;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    if (S_ISREG(info.st_mode)) return Check(error);

    // A pipe or a device: kept in a temporary file as it is checked.
    std::FILE* copy = std::tmpfile();
    if (copy == nullptr) {
        *error = std::string("cannot keep a copy of the key script: ") + std::strerror(errno);
        return false;
    }
    KeyScriptReader reader(in_, kKeyScriptFrameLimit, copy);
    KeyScriptLine line;
    while (reader.Next(&line)) {
    }
    std::fclose(in_);
    // in_ takes over the copy before the error returns below, so the destructor closes it on
    // failure too.
    in_ = copy;
    if (!reader.Error().empty()) {
        *error = reader.Error();
        return false;
    }
    if (std::fflush(copy) != 0 || std::fseek(copy, 0, SEEK_SET) != 0) {
        *error = std::string("cannot keep a copy of the key script: ") + std::strerror(errno);
        return false;
    }
    return Check(error);
}

bool ScriptPlayer::OpenText(const std::string& text, std::string* error) {
    text_ = text;
    // fmemopen reads straight from the buffer of text_, so text_ must not change while in_ is
    // open. It may refuse a length of zero, hence the empty temporary file for an empty script.
    in_ = text_.empty() ? std::tmpfile()
                        : ::fmemopen(const_cast<char*>(text_.data()), text_.size(), "r");
    if (in_ == nullptr) {
        *error = std::string("cannot read the key script: ") + std::strerror(errno);
        return false;
    }
    return Check(error);
}

// The first reading: every line checked, the last frame and the ticks
// noted; then back to the start for the second.
bool ScriptPlayer::Check(std::string* error) {
    {
        KeyScriptReader reader(in_, kKeyScriptFrameLimit);
        KeyScriptLine line;
        while (reader.Next(&line)) {
            hasLines_ = true;
            lastFrame_ = line.frame;
        }
        if (!reader.Error().empty()) {
            *error = reader.Error();
            return false;
        }
        hasTicks_ = reader.HasTicks();
    }
    if (std::fseek(in_, 0, SEEK_SET) != 0) {
        *error = std::string("cannot read the key script again: ") + std::strerror(errno);
        return false;
    }
    std::clearerr(in_);
    reader_ = std::make_unique<KeyScriptReader>(in_, kKeyScriptFrameLimit);
    done_ = !hasLines_;
    return true;
}

// Device and inode are compared, not names, so a link to the script counts as the script; a path
// that cannot be looked up does not.
bool ScriptPlayer::IsFile(const std::string& path) const {
    struct stat info;
    return fromFile_ && ::stat(path.c_str(), &info) == 0 && info.st_dev == device_ &&
           info.st_ino == inode_;
}

bool ScriptPlayer::Play(uint32_t frame, std::deque<uint8_t>* keys, int64_t* ticks,
                        std::string* error) {
    while (!done_) {
        if (!haveNext_) {
            if (!reader_->Next(&next_)) {
                done_ = true;
                if (!reader_->Error().empty()) {
                    *error = reader_->Error();
                    return false;
                }
                break;
            }
            haveNext_ = true;
        }
        // A line for a later frame waits in next_. With lines at frames 3 and 7, Play(5) plays the
        // first and keeps the second, which Play(7) plays without reading it again.
        if (next_.frame > frame) break;
        if (next_.isTicks) {
            *ticks += next_.ticks;
        } else {
            keys->insert(keys->end(), next_.bytes.begin(), next_.bytes.end());
        }
        haveNext_ = false;
    }
    return true;
}

} // namespace pc
