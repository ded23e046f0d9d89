// The BIOS keyboard handler and buffer: see bios_keyboard.h.

#include "platform/bios_keyboard.h"

#include "platform/interrupts.h"
#include "platform/ports.h"

namespace pc {
namespace {

// Characters of the keys whose make codes the BIOS turns into one (no shift
// state is kept: letters come out lower case).
char BiosCharacter(uint8_t scan) {
    // Each row is indexed by the scan code less the row's first code, so its length must match the
    // range tested below: 1Eh gives 'a', 20h 'd'.
    static const char kRow1[] = "1234567890-=";      // 02h..0Dh
    static const char kRow2[] = "qwertyuiop[]";      // 10h..1Bh
    static const char kRow3[] = "asdfghjkl;'`";      // 1Eh..29h
    static const char kRow4[] = "\\zxcvbnm,./";      // 2Bh..35h
    if (scan == 0x01) return 27;
    if (scan >= 0x02 && scan <= 0x0D) return kRow1[scan - 0x02];
    if (scan == 0x0E) return 8;
    if (scan == 0x0F) return 9;
    if (scan >= 0x10 && scan <= 0x1B) return kRow2[scan - 0x10];
    if (scan == 0x1C) return 13;
    if (scan >= 0x1E && scan <= 0x29) return kRow3[scan - 0x1E];
    if (scan >= 0x2B && scan <= 0x35) return kRow4[scan - 0x2B];
    if (scan == 0x39) return ' ';
    return 0;
}

bool IsModifier(uint8_t scan) {
    return scan == 0x1D || scan == 0x2A || scan == 0x36 || scan == 0x38 || scan == 0x3A ||
           scan == 0x45 || scan == 0x46;
}

} // namespace

void BiosKeyboard::Interrupt() {
    const uint8_t byte = inp(kKeyboardDataPort);
    const uint8_t control = inp(kSystemControlPort);
    // Bit 7 is raised and then the value read is put back, leaving the port's other bits as they
    // were.
    outp(kSystemControlPort, control | 0x80);
    outp(kSystemControlPort, control);
    if (byte == 0xE0) {
        extendedPrefix_ = true;
    } else {
        const bool extended = extendedPrefix_;
        // The prefix came in an earlier call; whatever byte follows uses it up, a release code
        // too, so that it cannot mark a later key.
        extendedPrefix_ = false;
        // Codes from 80h up are key releases. With 15 keys waiting a new one is dropped.
        if (byte < 0x80 && !IsModifier(byte) && buffer_.size() < 15) {
            const char ch = extended ? 0 : BiosCharacter(byte);
            // 'a' is stored as 1E61h, an up arrow (E0h, 48h) as 4800h.
            buffer_.push_back(static_cast<uint16_t>((byte << 8) | static_cast<uint8_t>(ch)));
        }
    }
    // Reached on every path, for dropped keys too: without it the interrupt controller would hold
    // back the next keyboard interrupt.
    outp(kPicCommandPort, kEndOfInterrupt);
}

int BiosKeyboard::Read() {
    if (pendingScan_ >= 0) {
        const int scan = pendingScan_;
        pendingScan_ = -1;
        return scan;
    }
    // The buffer must not be empty here, so callers need KeyWaiting() to be true first.
    const uint16_t key = buffer_.front();
    buffer_.pop_front();
    if ((key & 0xFF) == 0) {
        // 4800h gives 0 now and 48h on the next call, ahead of any newer key.
        pendingScan_ = key >> 8;
        return 0;
    }
    return key & 0xFF;
}

} // namespace pc
