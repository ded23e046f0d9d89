// The page's keyboard: what a PC keyboard sends (scan code set 1) for a key
// of the browser's keyboard, named by KeyboardEvent.code (one name per
// physical key position, whatever the layout).  Each name is turned into the
// key's USB usage number and sent through the window's table
// (window_scancodes.h), so that the page and the window send the same bytes
// for the same key; the main row's minus and equals keys send the keypad's
// minus and plus, as in the window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Appends the bytes for a press (released = false) or release of the key
// named `code` to *bytes.  Returns false, appending nothing, for a name that
// is not a key of the PC keyboard.
bool AppendWebKeyCodes(std::string_view code, bool released, std::vector<uint8_t>* bytes);

// Every name that AppendWebKeyCodes knows, separated by spaces: the page
// takes the keys it must keep from the browser from this list.
std::string WebKeyNames();

} // namespace pc
