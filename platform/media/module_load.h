// The machine's modules: shared objects of the build (and of an
// installation) that hold a display, the PNG writer or the GIF encoder, with
// the libraries it needs, opened with dlopen only when a run needs one, so
// that a run without it never loads them.  The machine loads every module a
// run will need as it powers on, before any output is opened (the display
// it shows, the writers of the pictures and clips asked for and of its
// display's own keys), so that a module that fails, or crashes as it loads,
// does so before the run rather than at its end.  Each module has one
// entry, an extern "C" function (a display's: display/module_backend.h).
//
// The loader lives with the pictures because they are its lowest users: the
// displays above use it through module_backend.h, the PNG and GIF modules
// beside it directly.
//
// A module is checked before it is mapped (module_check.h: who may change
// it, that it is an ELF shared object of this machine, and whole), and it
// must carry kModuleInterface as MazewalkModuleInterface (one left from a
// build whose entries had other types is refused).  Every failure is
// reported as a module that cannot be loaded, naming it.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// The version of the modules' entries and the tables they return
// (display/backend.h, gif_api.h, the PNG writer's): raised whenever one of
// them changes.
constexpr uint32_t kModuleInterface = 2;

// The address of the entry `entry` of the module `name` (for instance
// "mazewalk-window.so"), looked for relative to the running program, as the
// build tree and an installation both lay it out: first in ../lib/mazewalk/
// beside the program's folder, then next to the program itself.  The module
// stays loaded for the rest of the run.  nullptr, with *why saying what
// failed, when it cannot be loaded.
void* LoadModuleSymbol(const char* name, const char* entry, std::string* why);

} // namespace pc
