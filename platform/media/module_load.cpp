// Finding, checking and opening the machine's modules (module_load.h).

#include "platform/media/module_load.h"

#include <dlfcn.h>

#include "platform/media/module_check.h"
#include "platform/run/printable.h"
#include "platform/run/program_folder.h"

namespace pc {

// Tries both places in order and takes the first module that passes the file check, opens and
// carries this build's interface number. *why can be filled even on success, when only the second
// place worked, so judge by the returned pointer.
void* LoadModuleSymbol(const char* name, const char* entry, std::string* why) {
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        *why = "the program's folder is unknown";
        return nullptr;
    }
    const std::string paths[] = {folder + "/../lib/mazewalk/" + name, folder + "/" + name};
    void* module = nullptr;
    for (const std::string& path : paths) {
        // The first place is the one that should have held it: its error
        // is the one worth showing.
        std::string failure;
        if (ModuleFileSound(path, &failure)) {
            // RTLD_NOW makes an unresolved function fail here, where the next place can still be
            // tried, rather than at a later call.
            module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (module == nullptr) {
                const char* text = ::dlerror();
                failure = Printable(text != nullptr ? text : "unknown error");
            } else {
                // dlsym gives the variable's address, hence the dereference; null means the module
                // doesn't define it.
                const auto* version = static_cast<const uint32_t*>(::dlsym(module, "MazewalkModuleInterface"));
                if (version != nullptr && *version == kModuleInterface) break;
                failure = Printable(path) + ": a module of another build (interface " +
                          (version != nullptr ? std::to_string(*version) : std::string("unknown")) +
                          ", this program's " + std::to_string(kModuleInterface) + ")";
                ::dlclose(module);
                // Without this, a refusal at the last place would leave a closed handle for the
                // dlsym below.
                module = nullptr;
            }
        }
        // Comparing addresses works because `path` is a reference into the array.
        if (&path == &paths[0]) *why = failure;
    }
    if (module == nullptr) return nullptr;
    void* function = ::dlsym(module, entry);
    if (function == nullptr) *why = std::string("no ") + entry + " in " + name;
    return function;
}

} // namespace pc
