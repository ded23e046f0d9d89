// Text read from outside (file names from a list, lines of a key script)
// made safe to quote in a message: printable ASCII passes unchanged, every
// other byte (control codes, escape sequences, NUL, bytes of 80h and up)
// becomes \xNN, so a quoted name can neither drive the terminal nor cut the
// message short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

std::string Printable(std::string_view text);

// The same for a C string of known length (may hold NUL bytes).
inline std::string Printable(const char* text, size_t length) {
    return Printable(std::string_view(text, length));
}

} // namespace pc
