// The BIOS keyboard handler that power-on leaves on vector 09h, and its
// buffer: each make code (not the shift, control, alt and lock keys) goes
// into a buffer of 15 keys as its scan code with the character it types, 0
// for keys that type none or come after an E0h prefix; the console reads
// them (kbhit, getch).  The handler acknowledges the byte on port 61h and
// ends the interrupt on port 20h, as the BIOS does.
//
// Not emulated: shift and lock states (letters come out lower case), the
// BIOS data area, Ctrl+Break and Pause, and the buffer-full beep.
#pragma once

#include <cstdint>
#include <deque>

namespace pc {

class BiosKeyboard {
public:
    // The handler's work for the byte latched at port 60h.
    void Interrupt();
    // A key, or the second half of one, waits to be read.
    bool KeyWaiting() const { return pendingScan_ >= 0 || !buffer_.empty(); }
    // The next getch() value once KeyWaiting(): the key's character, or 0
    // and then its scan code for a key that types none.
    int Read();

private:
    std::deque<uint16_t> buffer_;   // scan code in the high byte, character in the low
    bool extendedPrefix_ = false;
    int pendingScan_ = -1;          // the second half of a getch() of 0
};

} // namespace pc
