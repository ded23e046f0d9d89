// Playing a key script as the frames pass: see playback.h.

#include "platform/run/playback.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/run/inputs.h"

namespace pc {
namespace {

// A file of no name for the copy of a piped script, in the temporary
// folder the environment names (TMPDIR), else /tmp: gone when closed.
std::FILE* UnnamedFile() {
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || folder[0] == '\0') folder = "/tmp";
    int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A file system without unnamed files: a named one, unlinked at once.
        std::string name = std::string(folder) + "/mazewalk-keys.XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return nullptr;
        ::unlink(name.c_str());
    }
    std::FILE* file = ::fdopen(fd, "w+b");
    if (file == nullptr) ::close(fd);
    return file;
}

} // namespace

// Plays a key script from one stream that is read twice. OpenFile or OpenText puts the script in
// in_ and hands over to Check, which runs through the lines, rewinds and leaves a fresh reader_
// for Play to draw from. Play then holds at most one line ahead, in next_. The destructor drops
// reader_ before it closes in_, since the reader works on that stream.
ScriptPlayer::~ScriptPlayer() {
    reader_.reset();
    if (in_ != nullptr) std::fclose(in_);
}

bool ScriptPlayer::OpenFile(const std::string& path, std::string* error) {
    struct stat info;
    const int fd = OpenInput(path.c_str(), &info);
    if (fd < 0) {
        *error = std::string("cannot open the key script: ") + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        *error = std::string("cannot read the key script: ") + std::strerror(EISDIR);
        return false;
    }
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
        ::close(fd);
        *error = "cannot read the key script: " + KindOfFile(info.st_mode) +
                 ", not a regular file or a pipe";
        return false;
    }
    in_ = ::fdopen(fd, "rb");
    if (in_ == nullptr) {
        *error = std::string("cannot read the key script: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    fromFile_ = true;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    if (S_ISREG(info.st_mode)) return Check(error);

    // A pipe: kept in a temporary file as it is checked.
    std::FILE* copy = UnnamedFile();
    if (copy == nullptr) {
        *error = std::string("cannot keep a copy of the key script: ") + std::strerror(errno);
        return false;
    }
    KeyScriptReader reader(in_, kKeyScriptFrameLimit, copy, kPipedScriptLimit);
    KeyScriptLine line;
    while (reader.Next(&line)) {
    }
    std::fclose(in_);
    in_ = copy;
    if (reader.Overlong()) {
        *error = "a key script from a pipe is read up to " + std::to_string(kPipedScriptLimit >> 20) +
                 " MB (" + std::to_string(kPipedScriptLimit) + " bytes), and this one goes on past that";
        return false;
    }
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
