// The keys a terminal names, as PC keys; see terminal_keymap.h.

#include "platform/display/terminal/terminal_keymap.h"

namespace pc {

// A character as the key that types it on a US keyboard (no shift state
// is kept); main-row minus and plus are the keypad's.
PcKey CharacterKey(long ch) {
    // Letters are looked up in lower case, so 'Q' and 'q' give the same key.
    if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
    // Each row is a run of keys with consecutive make codes, starting at the kFirst entry of the
    // same index. 'e' stands at index 2 of the second row: 0x10 + 2 = 0x12. '%' stands at index 4
    // of the first shifted row, where the plain row has '5': 0x02 + 4 = 0x06. The two tables must
    // stay aligned and equally long, as the search stops at the end of the plain row. The longest
    // rows have 12 characters, which with the closing zero fill the 13 places.
    static const char kRows[][13] = {"1234567890", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static const char kShifted[][13] = {"!@#$%^&*()", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    static const uint8_t kFirst[] = {0x02, 0x10, 0x1E, 0x2B};
    // These come before the tables: '*' is also the shifted 8 there, but goes to the keypad key,
    // which types it without Shift.
    switch (ch) {
    case '-': case '_': return {0x4A, false};
    case '+': case '=': return {0x4E, false};
    case ' ': return {0x39, false};
    case '*': return {0x37, false};
    default: break;
    }
    // A character beyond ASCII, such as 0xE9, has no key here and gives code 0, which the callers
    // take as nothing to send.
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
    // Named keys come first, then the keypad digits, and the rest are taken as characters: 97 goes
    // on to CharacterKey and gives 0x1E, while a private-use number not listed here ends there as
    // code 0.
    switch (number) {
    case 27: return {0x01, false};
    case 13: return {0x1C, false};
    case 9: return {0x0F, false};
    // 127 has to be caught here, since CharacterKey turns away 0x7F and above.
    case 8: case 127: return {0x0E, false};
    case 57358: return {0x3A, false};                    // Caps Lock
    case 57409: return {0x53, false};                    // keypad decimal
    case 57410: return {0x35, true};                     // keypad divide
    case 57411: return {0x37, false};                    // keypad multiply
    case 57412: return {0x4A, false};                    // keypad minus
    case 57413: return {0x4E, false};                    // keypad plus
    case 57414: return {0x1C, true};                     // keypad Enter
    // The keypad's keys share their make codes with the grey ones and differ by the missing E0h:
    // 57419 gives 48h alone, the grey Up of LetterKey E0h 48h.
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
    // Right Ctrl and Alt have the make codes of the left ones and need E0h to differ; right Shift
    // has a code of its own.
    case 57448: return {0x1D, true};
    case 57449: return {0x38, true};
    default: break;
    }
    if (number >= 57399 && number <= 57408) {            // keypad 0..9
        // Indexed by the digit. The codes follow the rows of the keypad and not the digits' order:
        // 57404 is index 5 and gives 0x4C.
        static const uint8_t kDigits[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
        return {kDigits[number - 57399], false};
    }
    return CharacterKey(number);
}

// F1 to F10 have consecutive make codes, 0x3B to 0x44, while F11 and F12 lie apart from them. A
// number outside 1 to 12 gives code 0.
PcKey FunctionKey(long n) {
    if (n >= 1 && n <= 10) return {static_cast<uint8_t>(0x3A + n), false};
    if (n == 11) return {0x57, false};
    if (n == 12) return {0x58, false};
    return {0, false};
}

// The final letters of cursor and function keys (CSI 1;m:e A and the like).
PcKey LetterKey(char final) {
    // Code 0 for other letters is also an answer the caller relies on: ControlSequence uses it to
    // find out whether a final letter names a key at all.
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
    // The numbering skips 16 and 22, so each run has its own offset: 15 is F5, 17 is F6, 21 is F10
    // and 23 is F11.
    case 11: case 12: case 13: case 14: case 15: return FunctionKey(n - 10);
    case 17: case 18: case 19: case 20: case 21: return FunctionKey(n - 11);
    case 23: case 24: return FunctionKey(n - 12);
    default: return {0, false};
    }
}

// The type says which member of the code union holds the value, so it must be tested before one is
// read. The modifiers are not looked at: Ctrl and a letter give the letter's key alone.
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
        // This is the character 7Fh, which many terminals send for Backspace; the Delete key is
        // TERMKEY_SYM_DELETE below.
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
        // Keypad Enter and divide share their make codes with the main Enter and slash, so both
        // need E0h.
        case TERMKEY_SYM_KPENTER: return {0x1C, true};
        case TERMKEY_SYM_KPPLUS: return {0x4E, false};
        case TERMKEY_SYM_KPMINUS: return {0x4A, false};
        case TERMKEY_SYM_KPMULT: return {0x37, false};
        case TERMKEY_SYM_KPDIV: return {0x35, true};
        case TERMKEY_SYM_KPPERIOD: return {0x53, false};
        default: return {0, false};
        }
    // Other events, such as the mouse, give code 0, which Legacy skips.
    default:
        return {0, false};
    }
}

} // namespace pc
