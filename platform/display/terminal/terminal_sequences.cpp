// Where the display's output may stop; see terminal_sequences.h.

#include "platform/display/terminal/terminal_sequences.h"

#include <cstdint>

namespace pc {
namespace {

constexpr char kEsc = '\x1b';

// The terminal's parser, as far as the display's own output needs it.
class Follower {
public:
    enum class State { kGround, kEscape, kControl, kString, kStringEscape, kCharacter };

    void Feed(char c) {
        const auto byte = static_cast<unsigned char>(c);
        switch (state_) {
        case State::kGround:
            if (c == kEsc) {
                state_ = State::kEscape;
            } else if (byte >= 0xC0 && byte < 0xF8) {
                continuation_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
                state_ = State::kCharacter;
            }
            break;
        case State::kCharacter:
            if (--continuation_ <= 0) state_ = State::kGround;
            break;
        case State::kEscape:
            if (c == '[') {
                state_ = State::kControl;
                control_.clear();
            } else if (c == 'P' || c == '_' || c == ']' || c == '^' || c == 'X') {
                state_ = State::kString;
                stringKind_ = c;
                keys_.clear();
                inKeys_ = c == '_';
                keysComplete_ = false;
            } else if (byte >= 0x20 && byte < 0x30) {
                // An intermediate byte: the escape goes on.
            } else {
                state_ = State::kGround;
            }
            break;
        case State::kControl:
            if (control_.size() < 16) control_.push_back(c);
            if (byte >= 0x40 && byte <= 0x7E) {
                if (control_ == "?2026h") synchronized_ = true;
                if (control_ == "?2026l") synchronized_ = false;
                state_ = State::kGround;
            } else if (byte < 0x20 || byte > 0x3F) {
                state_ = State::kGround;   // not a sequence the terminal keeps reading
            }
            break;
        case State::kString:
            if (c == kEsc) {
                state_ = State::kStringEscape;
            } else if (c == '\a' && stringKind_ == ']') {
                EndString(false);
            } else if (inKeys_) {
                if (c == ';' || keys_.size() >= 256) {
                    inKeys_ = false;
                    keysComplete_ = true;
                } else {
                    keys_.push_back(c);
                }
            }
            break;
        case State::kStringEscape:
            EndString(false);
            if (c != '\\') Feed(c);   // an escape that ended the string all the same
            break;
        }
    }

    State state() const { return state_; }
    bool synchronized() const { return synchronized_; }
    bool pictureUnfinished() const { return pictureUnfinished_; }

    // Ends the control string being read, as a terminator would (`cut`:
    // one written here, the string cut short).
    void EndString(bool cut) {
        state_ = State::kGround;
        if (stringKind_ != '_' || keys_.empty() || keys_[0] != 'G') return;
        // A chunk cut in its keys says nothing of the picture's chunks.
        if (cut && !keysComplete_ && inKeys_) return;
        // A kitty graphics command: "m=1" says that more chunks follow.
        bool more = false;
        std::string_view keys = std::string_view(keys_).substr(1);
        while (!keys.empty()) {
            const size_t comma = keys.find(',');
            const std::string_view key = keys.substr(0, comma);
            if (key.substr(0, 2) == "m=") more = key == "m=1";
            keys = comma == std::string_view::npos ? std::string_view() : keys.substr(comma + 1);
        }
        pictureUnfinished_ = more;
    }

private:
    State state_ = State::kGround;
    int continuation_ = 0;
    char stringKind_ = 0;
    std::string control_;    // a control sequence's bytes after CSI
    std::string keys_;       // a kitty command's keys, before its ';'
    bool inKeys_ = false;
    bool keysComplete_ = false;
    bool synchronized_ = false;
    bool pictureUnfinished_ = false;
};

} // namespace

std::string EndOfCutFrame(std::string_view frame, size_t sent) {
    if (sent > frame.size()) sent = frame.size();
    Follower f;
    for (size_t i = 0; i < sent; ++i) f.Feed(frame[i]);
    std::string end;
    // A sequence or character cut in the middle: its own rest, a few bytes.
    using State = Follower::State;
    for (size_t i = sent; i < frame.size(); ++i) {
        const State s = f.state();
        if (s != State::kEscape && s != State::kControl && s != State::kCharacter && s != State::kStringEscape)
            break;
        end.push_back(frame[i]);
        f.Feed(frame[i]);
    }
    // A control string cut in the middle ends here: what it held so far
    // is all the terminal gets of it.
    if (f.state() == State::kString) {
        end += "\x1b\\";
        f.EndString(true);
    }
    if (f.pictureUnfinished()) end += "\x1b_Gm=0;\x1b\\";
    if (f.synchronized()) end += "\x1b[?2026l";
    return end;
}

} // namespace pc
