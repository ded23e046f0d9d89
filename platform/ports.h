// The PC's I/O ports as the programs reach them with IN and OUT.
//
//   60h  keyboard controller data: the byte of the pending keystroke
//   61h  system control port B: bit 7 pulsed high acknowledges a keystroke
//   20h  master interrupt controller command: 20h is a non-specific end of
//        interrupt
//   3DAh VGA input status register 1: bit 3 is 1 while a vertical retrace is
//        in progress.  The stand-in display is never in retrace, so bit 3
//        always reads 0; each read is a frame boundary for programs that wait
//        for retrace (see machine.h).
//
// Other ports read as FFh and ignore writes.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint16_t kKeyboardDataPort = 0x60;
constexpr uint16_t kSystemControlPort = 0x61;
constexpr uint16_t kPicCommandPort = 0x20;
constexpr uint16_t kVgaInputStatusPort = 0x3DA;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kRetraceBit = 0x08;

uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);

} // namespace pc
