// Where the display's own output to the terminal may stop: a frame that the
// terminal does not take in time (the display is ending, or stopping) is
// cut where the terminal's parser is between sequences, so that whatever is
// written after it (the bytes that give the terminal back, the program's
// report) is read as it was meant.  What a cut needs, besides stopping, is
// worked out from the bytes already written: the rest of a control or
// escape sequence, or of a UTF-8 character, cut in the middle; the string
// terminator of a control string (a sixel picture, a kitty graphics
// command) cut in the middle; the last chunk of a kitty picture whose
// chunks were not all sent; and the end of a synchronized update begun.
//
// Not followed: sequences the display never writes (8-bit controls, an
// operating system command ended by BEL is the only BEL taken).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

// The bytes that end `frame` at a sequence boundary when only its first
// `sent` bytes have been written (the rest of a cut sequence is taken from
// `frame` itself); empty when `sent` is such a boundary already and the
// frame left nothing open.
std::string EndOfCutFrame(std::string_view frame, size_t sent);

} // namespace pc
