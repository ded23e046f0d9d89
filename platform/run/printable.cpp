// Quoting outside text in messages: see printable.h.

#include "platform/run/printable.h"

namespace pc {

// Builds the quoted text byte by byte, turning each unprintable byte into four characters from its
// two hex halves: 1Bh becomes \x1B. A backslash passes unchanged.
std::string Printable(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7F) {
            out += ch;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

} // namespace pc
