// The terminal backend of a build without libtermkey or zlib: there is
// never a terminal display.

#include "platform/display/backend.h"

namespace pc {

std::unique_ptr<Backend> OpenTerminalBackend(const BackendOptions&, std::string* error) {
    *error = "this build has no terminal display (libtermkey or zlib was not found)";
    return nullptr;
}

} // namespace pc
