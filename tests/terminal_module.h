// The terminal display opened straight from its module, as the machine
// opens it, in a child process that shows screens on a pseudo-terminal
// (terminal_pty.h): paced at 35 frames a second, drawn in symbols.  The
// child ends with status 111 when the module cannot be loaded and 112 when
// the display cannot open.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/backend.h"

namespace pty_run {

inline pc::Backend* OpenTerminalModule(const char* modulePath, const char* name) {
    void* module = ::dlopen(modulePath, RTLD_NOW);
    if (module == nullptr) ::_exit(111);
    using Open = pc::Backend* (*)(const pc::BackendOptions&, std::string*);
    auto open = reinterpret_cast<Open>(::dlsym(module, "MazewalkOpenTerminal"));
    pc::BackendOptions options;
    options.fps = 35;
    options.name = name;
    options.terminalPicture = "symbols";
    std::string error;
    pc::Backend* display = open != nullptr ? open(options, &error) : nullptr;
    if (display == nullptr) ::_exit(112);
    return display;
}

// Shows `frames` screens on the display, screen k made by `screenOf(k)`,
// then gives the terminal back, closes the display and ends the child.
template <typename ScreenOf>
[[noreturn]] void ShowScreensAndEnd(pc::Backend* display, int frames, ScreenOf screenOf) {
    pc::ScreenView view{};
    for (int k = 0; k < frames; ++k) {
        view = screenOf(k);
        std::vector<uint8_t> keys;
        bool closing = false;
        display->Frame(view, &keys, &closing);
    }
    display->LastScreen(view);
    delete display;
    ::_exit(0);
}

} // namespace pty_run
