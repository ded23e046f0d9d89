// Where a display's own capture keys save their numbered files: the stills
// (F12 in the window) and the clips (Shift+F12).
#pragma once

#include <string>

namespace pc {

// The folder, "" for the current directory.
std::string ScreenshotFolder();

// The path of `name` in that folder.
std::string InScreenshotFolder(const std::string& name);

} // namespace pc
