// The window's keyboard table: SDL scancodes (USB keyboard usage numbers) to
// PC scan code set 1, the 102-key keyboard's keys.  See window_scancodes.h
// for what is sent and what is not emulated.

#include "platform/display/window/window_scancodes.h"

#include <SDL2/SDL_scancode.h>

#include <array>

namespace pc {
namespace {

enum Kind : uint8_t {
    kNone = 0,      // not a key of the PC keyboard
    kPlain,         // make code alone
    kExtended,      // E0h before the make and the release code
    kPrintScreen,   // E0 2A E0 37, released E0 B7 E0 AA
    kPause,         // E1 1D 45 E1 9D C5 on press, nothing on release
};

struct Entry {
    uint8_t code = 0;
    Kind kind = kNone;
};

using Table = std::array<Entry, SDL_NUM_SCANCODES>;

constexpr Table MakeTable() {
    Table t{};
    auto plain = [&t](SDL_Scancode sc, uint8_t code) { t[sc] = {code, kPlain}; };
    auto grey = [&t](SDL_Scancode sc, uint8_t code) { t[sc] = {code, kExtended}; };

    plain(SDL_SCANCODE_ESCAPE, 0x01);
    // Top row: 1..9, 0, minus, equals, backspace.
    const SDL_Scancode digits[] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4,
                                   SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8,
                                   SDL_SCANCODE_9, SDL_SCANCODE_0};
    for (int i = 0; i < 10; ++i) plain(digits[i], static_cast<uint8_t>(0x02 + i));
    plain(SDL_SCANCODE_MINUS, 0x0C);
    plain(SDL_SCANCODE_EQUALS, 0x0D);
    plain(SDL_SCANCODE_BACKSPACE, 0x0E);
    plain(SDL_SCANCODE_TAB, 0x0F);
    // The three letter rows, by position.
    const SDL_Scancode row1[] = {SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R,
                                 SDL_SCANCODE_T, SDL_SCANCODE_Y, SDL_SCANCODE_U, SDL_SCANCODE_I,
                                 SDL_SCANCODE_O, SDL_SCANCODE_P, SDL_SCANCODE_LEFTBRACKET,
                                 SDL_SCANCODE_RIGHTBRACKET};
    for (int i = 0; i < 12; ++i) plain(row1[i], static_cast<uint8_t>(0x10 + i));
    plain(SDL_SCANCODE_RETURN, 0x1C);
    plain(SDL_SCANCODE_LCTRL, 0x1D);
    const SDL_Scancode row2[] = {SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F,
                                 SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_J, SDL_SCANCODE_K,
                                 SDL_SCANCODE_L, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE,
                                 SDL_SCANCODE_GRAVE};
    for (int i = 0; i < 12; ++i) plain(row2[i], static_cast<uint8_t>(0x1E + i));
    plain(SDL_SCANCODE_LSHIFT, 0x2A);
    plain(SDL_SCANCODE_BACKSLASH, 0x2B);
    plain(SDL_SCANCODE_NONUSHASH, 0x2B);        // the same position on 102-key boards
    const SDL_Scancode row3[] = {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V,
                                 SDL_SCANCODE_B, SDL_SCANCODE_N, SDL_SCANCODE_M,
                                 SDL_SCANCODE_COMMA, SDL_SCANCODE_PERIOD, SDL_SCANCODE_SLASH};
    for (int i = 0; i < 10; ++i) plain(row3[i], static_cast<uint8_t>(0x2C + i));
    plain(SDL_SCANCODE_RSHIFT, 0x36);
    plain(SDL_SCANCODE_KP_MULTIPLY, 0x37);
    plain(SDL_SCANCODE_LALT, 0x38);
    plain(SDL_SCANCODE_SPACE, 0x39);
    plain(SDL_SCANCODE_CAPSLOCK, 0x3A);
    const SDL_Scancode fkeys[] = {SDL_SCANCODE_F1, SDL_SCANCODE_F2, SDL_SCANCODE_F3,
                                  SDL_SCANCODE_F4, SDL_SCANCODE_F5, SDL_SCANCODE_F6,
                                  SDL_SCANCODE_F7, SDL_SCANCODE_F8, SDL_SCANCODE_F9,
                                  SDL_SCANCODE_F10};
    for (int i = 0; i < 10; ++i) plain(fkeys[i], static_cast<uint8_t>(0x3B + i));
    plain(SDL_SCANCODE_NUMLOCKCLEAR, 0x45);
    plain(SDL_SCANCODE_SCROLLLOCK, 0x46);
    // The keypad, without prefix.
    plain(SDL_SCANCODE_KP_7, 0x47);
    plain(SDL_SCANCODE_KP_8, 0x48);
    plain(SDL_SCANCODE_KP_9, 0x49);
    plain(SDL_SCANCODE_KP_MINUS, 0x4A);
    plain(SDL_SCANCODE_KP_4, 0x4B);
    plain(SDL_SCANCODE_KP_5, 0x4C);
    plain(SDL_SCANCODE_KP_6, 0x4D);
    plain(SDL_SCANCODE_KP_PLUS, 0x4E);
    plain(SDL_SCANCODE_KP_1, 0x4F);
    plain(SDL_SCANCODE_KP_2, 0x50);
    plain(SDL_SCANCODE_KP_3, 0x51);
    plain(SDL_SCANCODE_KP_0, 0x52);
    plain(SDL_SCANCODE_KP_PERIOD, 0x53);
    plain(SDL_SCANCODE_NONUSBACKSLASH, 0x56);
    plain(SDL_SCANCODE_F11, 0x57);
    plain(SDL_SCANCODE_F12, 0x58);
    // The grey keys, with E0h.
    grey(SDL_SCANCODE_KP_ENTER, 0x1C);
    grey(SDL_SCANCODE_RCTRL, 0x1D);
    grey(SDL_SCANCODE_KP_DIVIDE, 0x35);
    grey(SDL_SCANCODE_RALT, 0x38);
    grey(SDL_SCANCODE_HOME, 0x47);
    grey(SDL_SCANCODE_UP, 0x48);
    grey(SDL_SCANCODE_PAGEUP, 0x49);
    grey(SDL_SCANCODE_LEFT, 0x4B);
    grey(SDL_SCANCODE_RIGHT, 0x4D);
    grey(SDL_SCANCODE_END, 0x4F);
    grey(SDL_SCANCODE_DOWN, 0x50);
    grey(SDL_SCANCODE_PAGEDOWN, 0x51);
    grey(SDL_SCANCODE_INSERT, 0x52);
    grey(SDL_SCANCODE_DELETE, 0x53);
    grey(SDL_SCANCODE_LGUI, 0x5B);
    grey(SDL_SCANCODE_RGUI, 0x5C);
    grey(SDL_SCANCODE_APPLICATION, 0x5D);
    t[SDL_SCANCODE_PRINTSCREEN] = {0x37, kPrintScreen};
    t[SDL_SCANCODE_PAUSE] = {0x45, kPause};
    return t;
}

constexpr Table kTable = MakeTable();

} // namespace

bool AppendScanCodes(int sdlScancode, bool released, std::vector<uint8_t>* bytes) {
    if (sdlScancode < 0 || sdlScancode >= static_cast<int>(kTable.size())) return false;
    const Entry& e = kTable[static_cast<size_t>(sdlScancode)];
    const uint8_t code = released ? static_cast<uint8_t>(e.code | 0x80) : e.code;
    switch (e.kind) {
    case kNone:
        return false;
    case kPlain:
        bytes->push_back(code);
        // Keyboards without a keypad: main-row minus and equals (plus) are
        // keypad minus and plus as well, sent after the key's own code.
        if (sdlScancode == SDL_SCANCODE_MINUS)
            bytes->push_back(released ? 0xCA : 0x4A);
        else if (sdlScancode == SDL_SCANCODE_EQUALS)
            bytes->push_back(released ? 0xCE : 0x4E);
        return true;
    case kExtended:
        bytes->insert(bytes->end(), {0xE0, code});
        return true;
    case kPrintScreen:
        if (released)
            bytes->insert(bytes->end(), {0xE0, 0xB7, 0xE0, 0xAA});
        else
            bytes->insert(bytes->end(), {0xE0, 0x2A, 0xE0, 0x37});
        return true;
    case kPause:
        if (!released) bytes->insert(bytes->end(), {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
        return true;
    }
    return false;
}

} // namespace pc
