// The terminal's keyboard; see terminal_keys.h.

#include "platform/display/terminal/terminal_keys.h"

#include <termkey.h>

#include <algorithm>
#include <cstdlib>

namespace pc {
namespace {

constexpr char kEsc = '\x1b';

TermKey* Tk(void* p) { return static_cast<TermKey*>(p); }

// The numbers of the parameters of a control sequence ("1;5:3" gives
// {{1}, {5, 3}}); empty fields count as 0.
std::vector<std::vector<long>> Parameters(std::string_view text) {
    std::vector<std::vector<long>> out(1, std::vector<long>(1, 0));
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            long& v = out.back().back();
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

TerminalKeys::TerminalKeys() {
    const char* term = std::getenv("TERM");
    termkey_ = termkey_new_abstract(term != nullptr && term[0] != '\0' ? term : "xterm",
                                    TERMKEY_FLAG_UTF8);
}

TerminalKeys::~TerminalKeys() {
    if (termkey_ != nullptr) termkey_destroy(Tk(termkey_));
}

// ---- the keys ----------------------------------------------------------------

namespace {

struct PcKey {
    uint8_t code;
    bool extended;
};

// A character as the key that types it on a US keyboard (no shift state
// is kept); main-row minus and plus are the keypad's.
PcKey CharacterKey(long ch) {
    if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
    static const char kRows[][13] = {"1234567890", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static const char kShifted[][13] = {"!@#$%^&*()", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    static const uint8_t kFirst[] = {0x02, 0x10, 0x1E, 0x2B};
    switch (ch) {
    case '-': case '_': return {0x4A, false};
    case '+': case '=': return {0x4E, false};
    case ' ': return {0x39, false};
    case '*': return {0x37, false};
    default: break;
    }
    if (ch <= 0 || ch >= 0x7F) return {0, false};
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; kRows[r][i] != '\0'; ++i) {
            if (kRows[r][i] == ch || kShifted[r][i] == ch)
                return {static_cast<uint8_t>(kFirst[r] + i), false};
        }
    }
    return {0, false};
}

// The kitty protocol's key numbers (Unicode code points and its own
// private-use numbers for keys without one).
PcKey KittyKey(long number) {
    switch (number) {
    case 27: return {0x01, false};
    case 13: return {0x1C, false};
    case 9: return {0x0F, false};
    case 8: case 127: return {0x0E, false};
    case 57358: return {0x3A, false};                    // Caps Lock
    case 57409: return {0x53, false};                    // keypad decimal
    case 57410: return {0x35, true};                     // keypad divide
    case 57411: return {0x37, false};                    // keypad multiply
    case 57412: return {0x4A, false};                    // keypad minus
    case 57413: return {0x4E, false};                    // keypad plus
    case 57414: return {0x1C, true};                     // keypad Enter
    case 57417: return {0x4B, false};                    // keypad arrows, pages, ...
    case 57418: return {0x4D, false};
    case 57419: return {0x48, false};
    case 57420: return {0x50, false};
    case 57421: return {0x49, false};
    case 57422: return {0x51, false};
    case 57423: return {0x47, false};
    case 57424: return {0x4F, false};
    case 57425: return {0x52, false};
    case 57426: return {0x53, false};
    case 57441: return {0x2A, false};                    // left Shift, Ctrl, Alt
    case 57442: return {0x1D, false};
    case 57443: return {0x38, false};
    case 57447: return {0x36, false};                    // right Shift, Ctrl, Alt
    case 57448: return {0x1D, true};
    case 57449: return {0x38, true};
    default: break;
    }
    if (number >= 57399 && number <= 57408) {            // keypad 0..9
        static const uint8_t kDigits[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
        return {kDigits[number - 57399], false};
    }
    return CharacterKey(number);
}

PcKey FunctionKey(long n) {
    if (n >= 1 && n <= 10) return {static_cast<uint8_t>(0x3A + n), false};
    if (n == 11) return {0x57, false};
    if (n == 12) return {0x58, false};
    return {0, false};
}

// The final letters of cursor and function keys (CSI 1;m:e A and the like).
PcKey LetterKey(char final) {
    switch (final) {
    case 'A': return {0x48, true};
    case 'B': return {0x50, true};
    case 'C': return {0x4D, true};
    case 'D': return {0x4B, true};
    case 'H': return {0x47, true};
    case 'F': return {0x4F, true};
    case 'E': return {0x4C, false};                      // keypad 5
    case 'P': return FunctionKey(1);
    case 'Q': return FunctionKey(2);
    case 'R': return FunctionKey(3);
    case 'S': return FunctionKey(4);
    default: return {0, false};
    }
}

// CSI n ~ keys.
PcKey TildeKey(long n) {
    switch (n) {
    case 2: return {0x52, true};
    case 3: return {0x53, true};
    case 5: return {0x49, true};
    case 6: return {0x51, true};
    case 7: return {0x47, true};
    case 8: return {0x4F, true};
    case 11: case 12: case 13: case 14: case 15: return FunctionKey(n - 10);
    case 17: case 18: case 19: case 20: case 21: return FunctionKey(n - 11);
    case 23: case 24: return FunctionKey(n - 12);
    default: return {0, false};
    }
}

PcKey TermKeyKeyToPc(const TermKeyKey& key) {
    switch (key.type) {
    case TERMKEY_TYPE_UNICODE:
        return CharacterKey(key.code.codepoint);
    case TERMKEY_TYPE_FUNCTION:
        return FunctionKey(key.code.number);
    case TERMKEY_TYPE_KEYSYM:
        switch (key.code.sym) {
        case TERMKEY_SYM_BACKSPACE: return {0x0E, false};
        case TERMKEY_SYM_TAB: return {0x0F, false};
        case TERMKEY_SYM_ENTER: return {0x1C, false};
        case TERMKEY_SYM_ESCAPE: return {0x01, false};
        case TERMKEY_SYM_SPACE: return {0x39, false};
        case TERMKEY_SYM_DEL: return {0x0E, false};
        case TERMKEY_SYM_UP: return {0x48, true};
        case TERMKEY_SYM_DOWN: return {0x50, true};
        case TERMKEY_SYM_LEFT: return {0x4B, true};
        case TERMKEY_SYM_RIGHT: return {0x4D, true};
        case TERMKEY_SYM_BEGIN: return {0x4C, false};
        case TERMKEY_SYM_INSERT: return {0x52, true};
        case TERMKEY_SYM_DELETE: return {0x53, true};
        case TERMKEY_SYM_PAGEUP: return {0x49, true};
        case TERMKEY_SYM_PAGEDOWN: return {0x51, true};
        case TERMKEY_SYM_HOME: return {0x47, true};
        case TERMKEY_SYM_END: return {0x4F, true};
        case TERMKEY_SYM_KP0: return {0x52, false};
        case TERMKEY_SYM_KP1: return {0x4F, false};
        case TERMKEY_SYM_KP2: return {0x50, false};
        case TERMKEY_SYM_KP3: return {0x51, false};
        case TERMKEY_SYM_KP4: return {0x4B, false};
        case TERMKEY_SYM_KP5: return {0x4C, false};
        case TERMKEY_SYM_KP6: return {0x4D, false};
        case TERMKEY_SYM_KP7: return {0x47, false};
        case TERMKEY_SYM_KP8: return {0x48, false};
        case TERMKEY_SYM_KP9: return {0x49, false};
        case TERMKEY_SYM_KPENTER: return {0x1C, true};
        case TERMKEY_SYM_KPPLUS: return {0x4E, false};
        case TERMKEY_SYM_KPMINUS: return {0x4A, false};
        case TERMKEY_SYM_KPMULT: return {0x37, false};
        case TERMKEY_SYM_KPDIV: return {0x35, true};
        case TERMKEY_SYM_KPPERIOD: return {0x53, false};
        default: return {0, false};
        }
    default:
        return {0, false};
    }
}

} // namespace

// ---- the byte stream ------------------------------------------------------------

// Length of the token at `at`: one character, one escape sequence, or one
// control string; 0 when it is not complete yet.
size_t TerminalKeys::TokenLength(size_t at) const {
    const std::string_view s(pending_);
    const size_t left = s.size() - at;
    const auto byte = static_cast<unsigned char>(s[at]);
    if (byte != static_cast<unsigned char>(kEsc)) {
        size_t n = 1;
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
            if (c < 0x20 || c > 0x3F) return i - at;   // broken: dropped up to here
        }
        return 0;
    }
    if (kind == 'O') return left >= 3 ? 3 : 0;
    if (kind == 'P' || kind == ']' || kind == '_' || kind == '^' || kind == 'X') {
        for (size_t i = at + 2; i < s.size(); ++i) {
            if (s[i] == '\a') return i - at + 1;
            if (s[i] == kEsc && i + 1 < s.size() && s[i + 1] == '\\') return i - at + 2;
        }
        return 0;
    }
    if (kind == kEsc) return 1;      // Esc, then whatever the next Esc starts
    return 2;                        // Alt and a character
}

void TerminalKeys::Feed(std::string_view bytes, Clock::time_point now, std::vector<uint8_t>* out) {
    const bool waitingBefore = !pending_.empty();
    pending_.append(bytes);
    const size_t taken = TakeTokens(now, out);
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
    for (size_t i = 0; i < held_.size();) {
        const Held& h = held_[i];
        const Clock::time_point due = h.repeats == 0 ? h.first + kFirstRepeatWait : h.last + kRepeatGap;
        if (h.synthesized && now >= due) {
            Send(h.key, true, out);
            held_.erase(held_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

void TerminalKeys::ReleaseAll(std::vector<uint8_t>* out) {
    for (const Held& h : held_) Send(h.key, true, out);
    held_.clear();
}

void TerminalKeys::Token(std::string_view token, Clock::time_point now, std::vector<uint8_t>* out) {
    if (token.size() == 1 && token[0] == kEsc) {
        Apply({0x01, false}, releasesReported_ ? Event::kTap : Event::kPress, !releasesReported_,
              now, out);
        return;
    }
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
            for (const auto& p : params)
                if (p[0] == 4) replies_.sixel = true;
        } else if (final == 'y' && intermediates == "$" && params.size() >= 2 &&
                   params[0][0] == 2026) {
            const long state = params[1][0];
            replies_.synchronizedUpdate = state >= 1 && state <= 3 ? 1 : 0;
        }
        return true;
    }
    if (prefix != 0 || !intermediates.empty()) return true;   // nothing a key sends
    if (final == 't') {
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
        key = KittyKey(params[0][0]);
    } else if (hasEvent && final == '~') {
        key = TildeKey(params[0][0]);
    } else if (hasEvent && LetterKey(final).code != 0) {
        key = LetterKey(final);
    } else {
        return false;
    }
    Event event = Event::kPress;
    if (hasEvent) {
        if (params[1][1] == 2) event = Event::kRepeat;
        if (params[1][1] == 3) event = Event::kRelease;
    }
    if (key.code != 0) Apply({key.code, key.extended}, event, false, now, out);
    return true;
}

void TerminalKeys::Legacy(std::string_view token, Clock::time_point now, std::vector<uint8_t>* out) {
    if (termkey_ == nullptr) return;
    TermKey* tk = Tk(termkey_);
    termkey_push_bytes(tk, token.data(), token.size());
    TermKeyKey k;
    for (;;) {
        TermKeyResult r = termkey_getkey(tk, &k);
        if (r == TERMKEY_RES_AGAIN) r = termkey_getkey_force(tk, &k);
        if (r != TERMKEY_RES_KEY) break;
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

// ---- presses and releases -------------------------------------------------------------

void TerminalKeys::Send(Key key, bool released, std::vector<uint8_t>* out) {
    if (key.extended) out->push_back(0xE0);
    out->push_back(released ? static_cast<uint8_t>(key.code | 0x80) : key.code);
}

void TerminalKeys::Apply(Key key, Event event, bool synthesized, Clock::time_point now,
                         std::vector<uint8_t>* out) {
    auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.key == key; });
    switch (event) {
    case Event::kPress:
    case Event::kRepeat:
        if (synthesized) {
            // The terminal now repeats this key, not the one held before.
            for (size_t i = 0; i < held_.size();) {
                if (held_[i].synthesized && !(held_[i].key == key)) {
                    Send(held_[i].key, true, out);
                    held_.erase(held_.begin() + static_cast<long>(i));
                } else {
                    ++i;
                }
            }
            it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.key == key; });
        }
        Send(key, false, out);
        if (it != held_.end()) {
            it->last = now;
            ++it->repeats;
        } else {
            held_.push_back({key, synthesized, now, now, 0});
        }
        break;
    case Event::kRelease:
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
