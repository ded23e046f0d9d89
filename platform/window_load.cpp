// The window backend as the machine sees it when the build has one: the
// SDL2 display lives in a module of its own (mazewalk-window.so), opened
// with dlopen only when a window is asked for and a display is named, so
// that headless and terminal runs, and programs without a display, never
// load the windowing libraries.
//
// The module is looked for relative to the running program, as the build
// tree and an installation both lay it out: first in ../lib/mazewalk/
// beside the program's folder (bin/ and lib/mazewalk/ under one prefix),
// then next to the program itself.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/printable.h"

namespace pc {
namespace {

constexpr const char kModuleName[] = "mazewalk-window.so";
constexpr const char kModuleEntry[] = "MazewalkOpenWindow";

using OpenFunction = Backend* (*)(const BackendOptions& options, std::string* error);

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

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

namespace {

std::vector<std::string> WindowModulePaths() {
    const std::string folder = ProgramFolder();
    if (folder.empty()) return {};
    return {folder + "/../lib/mazewalk/" + kModuleName, folder + "/" + kModuleName};
}

} // namespace

std::unique_ptr<Backend> OpenWindowBackend(const BackendOptions& options, std::string* error) {
    // Without a display named there is nothing to open: say so as the
    // window itself would, without loading it.
    if (!EnvSet("SDL_VIDEODRIVER") && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) {
        *error = "no display: DISPLAY is not set";
        return nullptr;
    }
    static OpenFunction open = nullptr;
    if (open == nullptr) {
        const std::vector<std::string> paths = WindowModulePaths();
        std::string why = "the program's folder is unknown";
        void* module = nullptr;
        for (const std::string& path : paths) {
            module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (module != nullptr) break;
            const char* text = ::dlerror();
            if (path == paths.front()) why = text != nullptr ? text : "unknown error";
        }
        if (module == nullptr) {
            *error = "cannot load the window display: " + Printable(why);
            return nullptr;
        }
        // The module stays loaded for the rest of the run.
        open = reinterpret_cast<OpenFunction>(::dlsym(module, kModuleEntry));
        if (open == nullptr) {
            *error = std::string("cannot load the window display: no ") + kModuleEntry;
            return nullptr;
        }
    }
    return std::unique_ptr<Backend>(open(options, error));
}

} // namespace pc
