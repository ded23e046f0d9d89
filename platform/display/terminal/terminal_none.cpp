// The terminal backend of a build without Chafa or libtermkey: there is
// never a terminal display.

#include "platform/display/backend.h"

namespace pc {

std::unique_ptr<Backend> OpenTerminalBackend(const BackendOptions&, std::string* error) {
    *error = "this build has no terminal display (Chafa or libtermkey was not found)";
    return nullptr;
}

} // namespace pc
