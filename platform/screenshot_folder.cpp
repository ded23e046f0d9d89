// The screenshot folder: for now the current directory.

#include "platform/screenshot_folder.h"

namespace pc {

std::string ScreenshotFolder() { return ""; }

std::string InScreenshotFolder(const std::string& name) {
    const std::string folder = ScreenshotFolder();
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace pc
