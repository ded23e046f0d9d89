// The terminal's keyboard: the bytes a terminal sends for keys, turned into
// what a PC keyboard sends (scan code set 1, as the window sends them: E0h
// before the grey keys' make and release codes; main-row plus, equals and
// minus as keypad plus and minus), and the terminal's replies to the
// backend's queries picked out of the same stream.
//
// Terminals that speak the kitty keyboard protocol with event types report
// real presses, repeats and releases (the backend pushes the protocol's flags
// 1 and 2); a release that comes in the same frame as its press waits for
// the next frame, so that the program sees the key.  Elsewhere a terminal
// sends presses only, resent at its key repeat rate while the key is held:
//   - a press is a tap: the key is released one frame later (one pass of
//     the program acts on it);
//   - the same key again within kFirstRepeatWait (which bridges the longest
//     common repeat delay, the X server's 660 ms, with room for a remote
//     link's jitter) is the terminal's repeat: the key is held from then
//     on, and released when no repeat has come for one and a half times the
//     terminal's repeat interval, as measured from its repeats (kFirstGap
//     until two have come): within half an interval of the repeat that did
//     not come.
// A press of another key releases the held one at once: terminals repeat
// only the last key pressed.
//
// A lone Esc is told apart from the start of an escape sequence by time: no
// further byte within kEscWait.
//
// F12 and Shift+F12 are the display's own keys (a still, a clip), not the
// program's: their presses are counted for TakeDisplayKeys and nothing is
// sent.  Where the terminal reports no releases, an F12 within
// kFirstRepeatWait of the last is its repeat, not a press.
//
// Key sequences without event types are decoded by libtermkey (the terminal's
// own key strings from terminfo included).  The kitty protocol's sequences
// with event types and the replies are decoded here: libtermkey reads the
// event type as a modifier (a release of Up comes out as a press of
// Ctrl+Up) and misreads mode reports.
//
// Not emulated: Shift, Ctrl and Alt as keys of their own where the terminal
// reports them only as modifiers of other keys, Num Lock's keypad.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/backend.h"

namespace pc {

// What the terminal said about itself in answer to the backend's queries.
struct TerminalReplies {
    bool primaryAttributes = false;   // the reply to DA1 came (it ends every query batch)
    bool sixel = false;               // DA1 lists sixel graphics
    bool kittyKeyboard = false;       // it answered the keyboard protocol query
    bool kittyGraphics = false;       // it answered the graphics protocol query with OK
    int synchronizedUpdate = -1;      // mode 2026: -1 no reply, 0 not known, 1 known
    int cellWidth = 0, cellHeight = 0;   // pixels of one cell, 0 when not said
    // XTSMGRAPHICS: the colour registers, and the largest sixel picture in
    // pixels; 0 when not said.
    int colourRegisters = 0;
    int pictureWidth = 0, pictureHeight = 0;
    // Mode 1070 (a private set of colour registers for each sixel
    // picture): -1 no reply, else DECRQM's 0 not known, 1 set, 2 reset,
    // 3 always set, 4 always reset.
    int privateRegisters = -1;
};

class TerminalKeys {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr Clock::duration kEscWait = std::chrono::milliseconds(50);
    static constexpr Clock::duration kFirstRepeatWait = std::chrono::milliseconds(750);
    static constexpr Clock::duration kFirstGap = std::chrono::milliseconds(60);
    static constexpr Clock::duration kLongestInterval = std::chrono::milliseconds(250);

    // `utf8`: the terminal sends UTF-8 (else one byte is one character).
    explicit TerminalKeys(bool utf8 = true);
    ~TerminalKeys();
    TerminalKeys(const TerminalKeys&) = delete;
    TerminalKeys& operator=(const TerminalKeys&) = delete;

    // On when the terminal reports releases (kitty keyboard protocol with
    // event types): no releases are synthesized then.
    void SetReleasesReported(bool on) { releasesReported_ = on; }

    // Bytes that arrived at `now`; the scan code bytes of the keys they
    // complete are appended to *out.
    void Feed(std::string_view bytes, Clock::time_point now, std::vector<uint8_t>* out);

    // The time passed, once a frame: a lone Esc older than kEscWait is the
    // Esc key, taps pressed before the last Tick are released, and held
    // keys without repeats too.
    void Tick(Clock::time_point now, std::vector<uint8_t>* out);

    // Releases every key still held (the terminal is given back).
    void ReleaseAll(std::vector<uint8_t>* out);

    const TerminalReplies& replies() const { return replies_; }

    // The display's own keys pressed since the last call.
    DisplayKeys TakeDisplayKeys() {
        const DisplayKeys k = displayKeys_;
        displayKeys_ = {};
        return k;
    }

    // The signal a key asked for (under the kitty protocol Ctrl+C is
    // SIGINT and Ctrl+Z SIGTSTP, which the terminal no longer raises), once;
    // 0 for none.
    int TakeSignal() {
        const int s = signal_;
        signal_ = 0;
        return s;
    }

private:
    struct Key {
        uint8_t code = 0;       // make code; 0: no PC key
        bool extended = false;  // E0h first
        bool operator==(const Key&) const = default;
    };
    enum class Event { kPress, kRepeat, kRelease, kTap };
    enum class State {
        kPressed,       // the terminal's press (it reports releases)
        kReleaseDue,    // its release, due at the next frame
        kTapped,        // a press without releases: released next frame
        kResting,       // released, a repeat may yet come
        kHeld,          // repeating: released by time
    };
    struct Held {
        Key key;
        State state;
        Clock::time_point last;   // the terminal's last press of it
        bool seen;                // a Tick came since the press
        bool wasHeld;             // resting after a hold
    };

    size_t TokenLength(size_t at) const;    // 0: incomplete
    void Token(std::string_view token, Clock::time_point now, std::vector<uint8_t>* out);
    // Takes every whole token from the front of pending_; returns the bytes taken.
    size_t TakeTokens(Clock::time_point now, std::vector<uint8_t>* out);
    bool ControlSequence(std::string_view token, Clock::time_point now, std::vector<uint8_t>* out);
    void Legacy(std::string_view token, Clock::time_point now, std::vector<uint8_t>* out);
    void DisplayKey(bool shifted, Event event, bool synthesized, Clock::time_point now);
    void Apply(Key key, Event event, bool synthesized, Clock::time_point now,
               std::vector<uint8_t>* out);
    void PressWithoutRelease(Key key, Clock::time_point now, std::vector<uint8_t>* out);
    void TickHeld(Clock::time_point now, std::vector<uint8_t>* out);
    Clock::duration Gap() const;
    static void Send(Key key, bool released, std::vector<uint8_t>* out);

    std::string pending_;
    Clock::time_point pendingSince_{};
    bool utf8_ = true;
    bool releasesReported_ = false;
    std::vector<Held> held_;
    Clock::duration repeatInterval_{};   // the terminal's, 0 until measured
    int signal_ = 0;
    DisplayKeys displayKeys_;
    Clock::time_point lastDisplayKey_{};   // the last F12 from a terminal without releases
    TerminalReplies replies_;
    void* termkey_ = nullptr;   // TermKey*, kept out of this header
};

} // namespace pc
