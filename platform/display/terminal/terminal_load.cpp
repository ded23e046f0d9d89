// The terminal backend as the machine sees it when the build has one: the
// terminal display (with libtermkey and zlib) lives in a module of its own
// (mazewalk-terminal.so, see module_load.h), opened only when the terminal
// is to show the screen, so that headless and window runs, and programs
// without a display, never load those libraries and theirs.

#include <string>

#include "platform/display/backend.h"
#include "platform/display/module_backend.h"

namespace pc {

std::unique_ptr<Backend> OpenTerminalBackend(const BackendOptions& options, std::string* error) {
    static ModuleEntry entry = nullptr;
    return OpenModuleBackend(&entry, "mazewalk-terminal.so", "MazewalkOpenTerminal", "terminal display",
                             options, error);
}

} // namespace pc
