// The window backend as the machine sees it when the build has one: the
// SDL2 display lives in a module of its own (mazewalk-window.so, see
// module_load.h), opened only when a window is asked for and a display is
// named, so that headless and terminal runs, and programs without a
// display, never load the windowing libraries.

#include <cstdlib>
#include <string>

#include "platform/display/backend.h"
#include "platform/display/module_backend.h"

namespace pc {
namespace {

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

} // namespace

std::unique_ptr<Backend> OpenWindowBackend(const BackendOptions& options, std::string* error) {
    // Without a display named there is nothing to open: say so as the
    // window itself would, without loading it.
    if (!EnvSet("SDL_VIDEODRIVER") && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) {
        *error = "no display: DISPLAY is not set";
        return nullptr;
    }
    static ModuleEntry entry = nullptr;
    return OpenModuleBackend(&entry, "mazewalk-window.so", "MazewalkOpenWindow", "window display", options,
                             error);
}

} // namespace pc
