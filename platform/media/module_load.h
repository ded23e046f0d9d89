// The machine's modules: shared objects of the build (and of an
// installation) that hold a display, the PNG writer or the GIF encoder, with
// the libraries it needs, opened with dlopen only when it is first wanted,
// so that a run without it never loads them.  Each module has one entry, an
// extern "C" function (a display's: display/module_backend.h).
//
// The loader lives with the pictures because they are its lowest users: the
// displays above use it through module_backend.h, the PNG and GIF modules
// beside it directly.
#pragma once

#include <string>

namespace pc {

// The address of the entry `entry` of the module `name` (for instance
// "mazewalk-window.so"), looked for relative to the running program, as the
// build tree and an installation both lay it out: first in ../lib/mazewalk/
// beside the program's folder, then next to the program itself.  The module
// stays loaded for the rest of the run.  nullptr, with *why saying what
// failed, when it cannot be loaded.
void* LoadModuleSymbol(const char* name, const char* entry, std::string* why);

} // namespace pc
