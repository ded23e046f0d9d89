// The console keyboard calls.  They read the BIOS keyboard buffer, which the
// BIOS keyboard handler (the power-on 09h vector) fills from the keystrokes.
// For programs whose frame boundary is the keyboard poll, each kbhit() call
// is one frame boundary (see machine.h).
#pragma once

namespace pc {

// Non-zero when a key is waiting.  Never blocks.
int kbhit();

// Reads one key without echo, waiting for one if none is there.  A key
// without a character (an arrow, a function key) reads as 0 and then its
// scan code on the next call.
int getch();

} // namespace pc
