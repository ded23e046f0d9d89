// The terminal's keys pressed, repeated and released as a PC keyboard
// sends them: the releases the terminal reports, or the ones made up from
// its presses and repeats where it reports none; see terminal_keys.h.

#include <algorithm>

#include "platform/display/terminal/terminal_keys.h"

namespace pc {

void TerminalKeys::Send(Key key, bool released, std::vector<uint8_t>* out) {
    if (key.extended) out->push_back(0xE0);
    out->push_back(released ? static_cast<uint8_t>(key.code | 0x80) : key.code);
}

// How long a held key waits for the terminal's next repeat.
TerminalKeys::Clock::duration TerminalKeys::Gap() const {
    if (repeatInterval_ == Clock::duration::zero()) return kFirstGap;
    return repeatInterval_ + std::max<Clock::duration>(repeatInterval_ / 2, std::chrono::milliseconds(8));
}

void TerminalKeys::ReleaseAll(std::vector<uint8_t>* out) {
    for (const Held& h : held_)
        if (h.state != State::kResting) Send(h.key, true, out);
    held_.clear();
}

void TerminalKeys::TickHeld(Clock::time_point now, std::vector<uint8_t>* out) {
    for (size_t i = 0; i < held_.size();) {
        Held& h = held_[i];
        bool drop = false;
        switch (h.state) {
        case State::kPressed:
            h.seen = true;
            break;
        case State::kReleaseDue:
            if (h.seen) {
                Send(h.key, true, out);
                drop = true;
            }
            h.seen = true;
            break;
        case State::kTapped:
            if (h.seen) {
                Send(h.key, true, out);
                h.state = State::kResting;
            }
            h.seen = true;
            break;
        case State::kHeld:
            h.seen = true;
            if (now - h.last >= Gap()) {
                Send(h.key, true, out);
                h.state = State::kResting;
                h.wasHeld = true;
            }
            break;
        case State::kResting:
            drop = now - h.last > (h.wasHeld ? 2 * Gap() : kFirstRepeatWait);
            break;
        }
        if (drop) held_.erase(held_.begin() + static_cast<long>(i));
        else ++i;
    }
}

// A press from a terminal that reports no releases.
void TerminalKeys::PressWithoutRelease(Key key, Clock::time_point now, std::vector<uint8_t>* out) {
    // The terminal now repeats this key, not the one pressed before.
    for (size_t i = 0; i < held_.size();) {
        if (!(held_[i].key == key)) {
            if (held_[i].state != State::kResting) Send(held_[i].key, true, out);
            held_.erase(held_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    Send(key, false, out);
    if (held_.empty()) {
        held_.push_back({key, State::kTapped, now, false, false});
        return;
    }
    Held& h = held_[0];
    const Clock::duration since = now - h.last;
    switch (h.state) {
    case State::kHeld:
        // The interval between repeats, the longest lately seen (jitter
        // kept from releasing the key), slowly forgetting.
        if (since <= kLongestInterval)
            repeatInterval_ = std::max<Clock::duration>(since, repeatInterval_ - repeatInterval_ / 8);
        break;
    case State::kTapped:
        h.state = State::kHeld;     // the terminal's repeat
        break;
    case State::kResting:
        h.state = since <= (h.wasHeld ? 2 * Gap() : kFirstRepeatWait) ? State::kHeld : State::kTapped;
        break;
    default:
        h.state = State::kTapped;
        break;
    }
    h.last = now;
    h.seen = false;
}

void TerminalKeys::Apply(Key key, Event event, bool synthesized, Clock::time_point now,
                         std::vector<uint8_t>* out) {
    if (synthesized && event != Event::kRelease) {
        PressWithoutRelease(key, now, out);
        return;
    }
    auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.key == key; });
    switch (event) {
    case Event::kPress:
    case Event::kRepeat:
        Send(key, false, out);
        if (it == held_.end()) {
            held_.push_back({key, State::kPressed, now, false, false});
        } else {
            it->state = State::kPressed;
            it->last = now;
        }
        break;
    case Event::kRelease:
        // A release in the frame of its press waits for the next one.
        if (it != held_.end() && it->state == State::kPressed && !it->seen) {
            it->state = State::kReleaseDue;
            break;
        }
        if (it != held_.end()) held_.erase(it);
        Send(key, true, out);
        break;
    case Event::kTap:
        if (it != held_.end()) held_.erase(it);
        Send(key, false, out);
        Send(key, true, out);
        break;
    }
}

} // namespace pc
