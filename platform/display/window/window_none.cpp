// The window backend of a build without SDL2: there is never a window.

#include "platform/display/backend.h"

namespace pc {

std::unique_ptr<Backend> OpenWindowBackend(const BackendOptions&, std::string* error) {
    *error = "this build has no window display (SDL2 was not found)";
    return nullptr;
}

} // namespace pc
