// The keys a terminal names (characters, the kitty protocol's key numbers,
// the final letters and numbers of cursor and function key sequences,
// libtermkey's keys) as the PC keys that type them on a US keyboard: scan
// code set 1 make codes, and whether E0h comes first.  No shift state is
// kept; main-row minus and plus are the keypad's.
#pragma once

#include <termkey.h>

#include <cstdint>

namespace pc {

struct PcKey {
    uint8_t code;       // make code; 0: no PC key
    bool extended;      // E0h first
};

PcKey CharacterKey(long ch);
PcKey KittyKey(long number);
PcKey FunctionKey(long n);
PcKey LetterKey(char final);
PcKey TildeKey(long n);
PcKey TermKeyKeyToPc(const TermKeyKey& key);

} // namespace pc
