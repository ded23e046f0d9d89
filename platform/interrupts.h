// The interrupt vector table, as DOS's get/set interrupt vector calls see it.
//
// A vector holds a handler; a handler takes nothing and returns nothing.
// Chaining to a saved handler is a plain call of it.  The vectors that the
// machine raises:
//
//   09h  keyboard (IRQ 1): raised once per byte from the keyboard, with the
//        byte waiting at port 60h.  The next one is raised only after the
//        handler has written the end of interrupt to port 20h.
//   1Ch  user timer tick: raised once per tick of the clock, 18.2 a second.
//
// At power-on 09h holds the BIOS keyboard handler (it fills the buffer that
// kbhit and getch read, and acknowledges the byte) and 1Ch holds the BIOS's
// empty tick handler.
#pragma once

#include <cstdint>

namespace pc {

using Isr = void (*)();

constexpr uint8_t kKeyboardVector = 0x09;
constexpr uint8_t kUserTickVector = 0x1C;

Isr GetVector(uint8_t number);
void SetVector(uint8_t number, Isr handler);

} // namespace pc
