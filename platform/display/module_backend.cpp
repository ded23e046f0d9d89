// Opening a display from its module (module_backend.h).

#include "platform/display/module_backend.h"

#include "platform/media/module_load.h"

namespace pc {

std::unique_ptr<Backend> OpenModuleBackend(ModuleEntry* entry, const char* name, const char* entryName,
                                           const char* what, const BackendOptions& options,
                                           std::string* error) {
    // A failed load leaves *entry null, so the next call tries again; once loaded, the entry is
    // reused and name and entryName no longer matter.
    if (*entry == nullptr) {
        std::string why;
        *entry = reinterpret_cast<ModuleEntry>(LoadModuleSymbol(name, entryName, &why));
        if (*entry == nullptr) {
            *error = std::string("cannot load the ") + what + ": " + why;
            return nullptr;
        }
    }
    // The unique_ptr takes over the raw pointer from the module; a null one becomes an empty
    // result.
    return std::unique_ptr<Backend>((*entry)(options, error));
}

} // namespace pc
