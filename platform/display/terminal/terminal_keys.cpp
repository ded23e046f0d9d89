// The terminal's keyboard; see terminal_keys.h.

#include "platform/display/terminal/terminal_keys.h"

#include <termkey.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "platform/display/terminal/terminal_keymap.h"

namespace pc {
namespace {

// Turns the bytes a terminal sends into PC key events, requests to the display itself, a pending
// signal, and notes on what the terminal says it can do. Feed adds bytes to pending_ and
// TakeTokens cuts off each complete token; ControlSequence gets it first, and what it declines
// goes to libtermkey through Legacy. An unfinished token waits in pending_ for more bytes. Tick
// has to be called even when nothing arrives, because only time tells a lone Esc from the start of
// a sequence.
constexpr char kEsc = '\x1b';
constexpr uint8_t kF12 = 0x58;   // its make code

TermKey* Tk(void* p) { return static_cast<TermKey*>(p); }

// The numbers of the parameters of a control sequence ("1;5:3" gives
// {{1}, {5, 3}}); empty fields count as 0.
std::vector<std::vector<long>> Parameters(std::string_view text) {
    // Starts with one parameter of one field, so even an empty text gives {{0}}, and callers may
    // read the first field of any parameter without a check.
    std::vector<std::vector<long>> out(1, std::vector<long>(1, 0));
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            long& v = out.back().back();
            // Further digits are dropped once v reaches ten million, so v stays below 100,000,000
            // and cannot overflow a long.
            if (v < 10'000'000) v = v * 10 + (ch - '0');
        } else if (ch == ';') {
            out.emplace_back(1, 0);
        } else if (ch == ':') {
            out.back().push_back(0);
        }
    }
    return out;
}

} // namespace

TerminalKeys::TerminalKeys(bool utf8) : utf8_(utf8) {
    const char* term = std::getenv("TERM");
    // This kind of instance reads no descriptor itself; Legacy pushes the bytes into it.
    termkey_ = termkey_new_abstract(term != nullptr && term[0] != '\0' ? term : "xterm",
                                    utf8 ? TERMKEY_FLAG_UTF8 : TERMKEY_FLAG_RAW);
}

TerminalKeys::~TerminalKeys() {
    if (termkey_ != nullptr) termkey_destroy(Tk(termkey_));
}

// ---- the byte stream ------------------------------------------------------------

// Length of the token at `at`: one character, one escape sequence, or one
// control string; 0 when it is not complete yet.
size_t TerminalKeys::TokenLength(size_t at) const {
    const std::string_view s(pending_);
    const size_t left = s.size() - at;
    const auto byte = static_cast<unsigned char>(s[at]);
    if (byte != static_cast<unsigned char>(kEsc)) {
        size_t n = 1;
        if (!utf8_) return 1;
        // The lead byte gives the length: 0xE2 asks for 3 bytes, and with only 2 there the token
        // waits. A stray continuation byte counts as one, so it cannot hold up the stream.
        if (byte >= 0xF0 && byte < 0xF8) n = 4;
        else if (byte >= 0xE0) n = byte < 0xF0 ? 3 : 1;
        else if (byte >= 0xC0) n = 2;
        return n <= left ? n : 0;
    }
    if (left < 2) return 0;
    const char kind = s[at + 1];
    if (kind == '[') {
        for (size_t i = at + 2; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c >= 0x40 && c <= 0x7E) return i - at + 1;
            // The offending byte is left out and begins the next token. The length is at least 2
            // here, so it is not taken for an unfinished token.
            if (c < 0x20 || c > 0x3F) return i - at;   // broken: dropped up to here
        }
        return 0;
    }
    if (kind == 'O') return left >= 3 ? 3 : 0;
    if (kind == 'P' || kind == ']' || kind == '_' || kind == '^' || kind == 'X') {
        for (size_t i = at + 2; i < s.size(); ++i) {
            // A control string ends at BEL or at Esc and a backslash. An Esc that is the last byte
            // so far does not end it; the backslash may still come.
            if (s[i] == '\a') return i - at + 1;
            if (s[i] == kEsc && i + 1 < s.size() && s[i + 1] == '\\') return i - at + 2;
        }
        return 0;
    }
    // Esc Esc [ A is thus the Esc key followed by a cursor key.
    if (kind == kEsc) return 1;      // Esc, then whatever the next Esc starts
    return 2;                        // Alt and a character
}

void TerminalKeys::Feed(std::string_view bytes, Clock::time_point now, std::vector<uint8_t>* out) {
    const bool waitingBefore = !pending_.empty();
    pending_.append(bytes);
    const size_t taken = TakeTokens(now, out);
    // The wait starts again only when the front of pending_ is new. Bytes that complete nothing do
    // not put off the moment Tick gives up on an Esc.
    if (!pending_.empty() && (taken > 0 || !waitingBefore)) pendingSince_ = now;
}

size_t TerminalKeys::TakeTokens(Clock::time_point now, std::vector<uint8_t>* out) {
    size_t at = 0;
    while (at < pending_.size()) {
        const size_t n = TokenLength(at);
        if (n == 0) break;
        Token(std::string_view(pending_).substr(at, n), now, out);
        at += n;
    }
    // Erased only after the loop, since the tokens handed out are views into pending_.
    pending_.erase(0, at);
    return at;
}

void TerminalKeys::Tick(Clock::time_point now, std::vector<uint8_t>* out) {
    // An Esc that nothing followed in time is the key.
    while (!pending_.empty() && pending_[0] == kEsc && now - pendingSince_ >= kEscWait) {
        Apply({0x01, false}, releasesReported_ ? Event::kTap : Event::kPress, !releasesReported_,
              now, out);
        pending_.erase(0, 1);
        TakeTokens(now, out);
    }
    TickHeld(now, out);
}

void TerminalKeys::Token(std::string_view token, Clock::time_point now, std::vector<uint8_t>* out) {
    // TokenLength gives an Esc alone only when a second Esc follows it; an Esc at the end of the
    // input is left to Tick.
    if (token.size() == 1 && token[0] == kEsc) {
        Apply({0x01, false}, releasesReported_ ? Event::kTap : Event::kPress, !releasesReported_,
              now, out);
        return;
    }
    // Comes before Legacy so that replies are used up here and do not reach libtermkey as if they
    // were typed.
    if (ControlSequence(token, now, out)) return;
    Legacy(token, now, out);
}

// Replies and the kitty protocol's keys; false for what libtermkey decodes.
bool TerminalKeys::ControlSequence(std::string_view token, Clock::time_point now,
                                   std::vector<uint8_t>* out) {
    if (token.size() < 3 || token[0] != kEsc) return false;
    if (token[1] == '_') {                                   // APC: graphics protocol reply
        if (token.size() > 3 && token[2] == 'G' && token.find(";OK") != std::string_view::npos)
            replies_.kittyGraphics = true;
        return true;
    }
    if (token[1] == 'P' || token[1] == ']' || token[1] == '^' || token[1] == 'X') return true;
    if (token[1] != '[') return false;
    // Without Esc, the bracket and the final byte. For Esc [?2026;2$y the prefix is ?, the
    // intermediate $, and the parameters {{2026}, {2}}.
    std::string_view body = token.substr(2, token.size() - 3);
    const char final = token.back();
    char prefix = 0;
    if (!body.empty() && (body[0] == '?' || body[0] == '<' || body[0] == '=' || body[0] == '>')) {
        prefix = body[0];
        body.remove_prefix(1);
    }
    std::string_view intermediates;
    size_t cut = body.size();
    while (cut > 0 && static_cast<unsigned char>(body[cut - 1]) < 0x30) --cut;
    intermediates = body.substr(cut);
    body = body.substr(0, cut);
    const auto params = Parameters(body);

    if (prefix == '?') {
        if (final == 'u') {
            replies_.kittyKeyboard = true;
        } else if (final == 'c') {
            replies_.primaryAttributes = true;
            // Attribute 4 in this reply stands for sixel graphics.
            for (const auto& p : params)
                if (p[0] == 4) replies_.sixel = true;
        } else if (final == 'y' && intermediates == "$" && params.size() >= 2 &&
                   params[0][0] == 2026) {
            const long state = params[1][0];
            // States 1 to 3 mean the mode is known and can be on; 0 is a mode not recognized, 4
            // one that is permanently off.
            replies_.synchronizedUpdate = state >= 1 && state <= 3 ? 1 : 0;
        } else if (final == 'y' && intermediates == "$" && params.size() >= 2 &&
                   params[0][0] == 1070) {
            replies_.privateRegisters = params[1][0] >= 0 && params[1][0] <= 4 ? static_cast<int>(params[1][0]) : 0;
        } else if (final == 'S' && params.size() >= 3 && params[1][0] == 0) {
            // XTSMGRAPHICS: item; status 0 (success); the value.
            constexpr long kMost = 1 << 16;
            // Item 1 is the number of colour registers, item 2 the picture's width and height.
            // Values are capped before they are narrowed to int.
            if (params[0][0] == 1 && params[2][0] > 0)
                replies_.colourRegisters = static_cast<int>(std::min(params[2][0], kMost));
            if (params[0][0] == 2 && params.size() >= 4 && params[2][0] > 0 && params[3][0] > 0) {
                replies_.pictureWidth = static_cast<int>(std::min(params[2][0], kMost));
                replies_.pictureHeight = static_cast<int>(std::min(params[3][0], kMost));
            }
        }
        return true;
    }
    if (prefix != 0 || !intermediates.empty()) return true;   // nothing a key sends
    if (final == 't') {
        // The height comes first: 6;20;10 is a cell 20 high and 10 wide.
        if (params.size() >= 3 && params[0][0] == 6) {
            replies_.cellHeight = static_cast<int>(params[1][0]);
            replies_.cellWidth = static_cast<int>(params[2][0]);
        }
        return true;
    }
    // Kitty keys: CSI code[:alternates] [; modifiers[:event] [; text]] u,
    // and the cursor and function keys with an event type.
    const bool hasEvent = params.size() >= 2 && params[1].size() >= 2;
    PcKey key{0, false};
    if (final == 'u') {
        // Ctrl+C and Ctrl+Z, which the protocol sends as keys: the
        // terminal's interrupt and stop.
        const long mods = params.size() >= 2 ? params[1][0] - 1 : 0;
        const bool release = hasEvent && params[1][1] == 3;
        if (mods >= 0 && (mods & 4) != 0 && (params[0][0] == 'c' || params[0][0] == 'z')) {
            // The release is swallowed too, so the PC sees nothing of either key. The signal is
            // only noted here, for the caller to take.
            if (!release) signal_ = params[0][0] == 'c' ? SIGINT : SIGTSTP;
            return true;
        }
        key = KittyKey(params[0][0]);
    } else if (hasEvent && final == '~') {
        key = TildeKey(params[0][0]);
    } else if (hasEvent && LetterKey(final).code != 0) {
        key = LetterKey(final);
    } else {
        // Without an event type, cursor and function keys have their ordinary form, which
        // libtermkey decodes.
        return false;
    }
    Event event = Event::kPress;
    if (hasEvent) {
        if (params[1][1] == 2) event = Event::kRepeat;
        if (params[1][1] == 3) event = Event::kRelease;
    }
    // F12 belongs to the display and is not passed to the PC, whatever the event.
    if (key.code == kF12 && !key.extended) {
        const long mods = params.size() >= 2 ? params[1][0] - 1 : 0;
        DisplayKey(mods > 0 && (mods & 1) != 0, event, false, now);
        return true;
    }
    if (key.code != 0) Apply({key.code, key.extended}, event, false, now, out);
    return true;
}

void TerminalKeys::DisplayKey(bool shifted, Event event, bool synthesized, Clock::time_point now) {
    if (event != Event::kPress && event != Event::kTap) return;
    if (synthesized) {
        // Where no releases are reported, a held key arrives as press after press. One that
        // follows the last too closely is a repeat; the time is stored even then, so a key held
        // down asks only once.
        const bool repeat = lastDisplayKey_ != Clock::time_point{} && now - lastDisplayKey_ < kFirstRepeatWait;
        lastDisplayKey_ = now;
        if (repeat) return;
    }
    if (shifted) displayKeys_.clip = true;
    else displayKeys_.still = true;
}

void TerminalKeys::Legacy(std::string_view token, Clock::time_point now, std::vector<uint8_t>* out) {
    if (termkey_ == nullptr) return;
    TermKey* tk = Tk(termkey_);
    termkey_push_bytes(tk, token.data(), token.size());
    TermKeyKey k;
    for (;;) {
        TermKeyResult r = termkey_getkey(tk, &k);
        // The token is already complete, so when libtermkey would wait for more bytes it is made
        // to decide now.
        if (r == TERMKEY_RES_AGAIN) r = termkey_getkey_force(tk, &k);
        if (r != TERMKEY_RES_KEY) break;
        // F12, and Shift+F12, which terminfo names F24 where the terminal
        // sends shifted function keys as keys of their own (xterm).
        if (k.type == TERMKEY_TYPE_FUNCTION && (k.code.number == 12 || k.code.number == 24)) {
            DisplayKey(k.code.number == 24 || (k.modifiers & TERMKEY_KEYMOD_SHIFT) != 0, Event::kPress,
                       !releasesReported_, now);
            continue;
        }
        const PcKey pc = TermKeyKeyToPc(k);
        if (pc.code == 0) continue;
        if (!releasesReported_) {
            Apply({pc.code, pc.extended}, Event::kPress, true, now, out);
        } else {
            // Under the kitty protocol these three keep their old bytes
            // and report no release; everything else's release follows.
            const bool noRelease = !pc.extended && (pc.code == 0x1C || pc.code == 0x0F || pc.code == 0x0E);
            Apply({pc.code, pc.extended}, noRelease ? Event::kTap : Event::kPress, false, now, out);
        }
    }
}

} // namespace pc
