// Finding and opening the machine's modules (module_load.h).

#include "platform/media/module_load.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

#include "platform/run/printable.h"

namespace pc {
namespace {

// The folder of the running program, from /proc/self/exe; empty when it
// cannot be read.
std::string ProgramFolder() {
    std::vector<char> path(4096);
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return "";
    std::string folder(path.data(), static_cast<size_t>(n));
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

} // namespace

void* LoadModuleSymbol(const char* name, const char* entry, std::string* why) {
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        *why = "the program's folder is unknown";
        return nullptr;
    }
    const std::string paths[] = {folder + "/../lib/mazewalk/" + name, folder + "/" + name};
    void* module = nullptr;
    for (const std::string& path : paths) {
        module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module != nullptr) break;
        // The first place is the one that should have held it: its error
        // is the one worth showing.
        const char* text = ::dlerror();
        if (&path == &paths[0]) *why = Printable(text != nullptr ? text : "unknown error");
    }
    if (module == nullptr) return nullptr;
    void* function = ::dlsym(module, entry);
    if (function == nullptr) *why = std::string("no ") + entry + " in " + name;
    return function;
}

} // namespace pc
