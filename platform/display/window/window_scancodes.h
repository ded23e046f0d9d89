// The window's keyboard: what a PC keyboard sends (scan code set 1) for a
// key of the host's keyboard, named by its SDL scancode (SDL's scancodes are
// the USB keyboard usage numbers, one per physical key position).
//
// A press sends the key's make code, a release the make code + 80h; the grey
// arrow and editing keys, right Ctrl and Alt, the Windows and menu keys,
// keypad Enter and keypad / send E0h before each.  Print Screen and Pause
// send their multi-byte sequences (Pause on press only).  The host's key
// repeat is sent again as presses, as a PC keyboard's typematic repeat is.
// For keyboards without a keypad, main-row minus and equals (plus) also
// send keypad minus and plus, after their own codes: 0C 4A / 8C CA and
// 0D 4E / 8D CE.
//
// Not emulated: the "fake shift" bytes (E0 2A / E0 AA) that a real keyboard
// wraps around the grey keys when Num Lock or Shift is on, and the keyboard's
// own commands and replies (LEDs, typematic rate, FAh acknowledges).
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

// Appends the bytes for a press (released = false) or release of the key to
// *bytes.  Returns false, appending nothing, for a key that a PC keyboard
// does not have, or a scancode out of the table's range.
bool AppendScanCodes(int sdlScancode, bool released, std::vector<uint8_t>* bytes);

} // namespace pc
