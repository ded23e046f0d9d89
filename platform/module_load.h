// The machine's modules: shared objects of the build (and of an
// installation) that hold a display, or the PNG writer, with the libraries
// it needs, opened with dlopen only when it is first wanted, so that a run
// without it never loads them.  Each module has one entry, an extern "C"
// function: a display's returns a Backend the caller owns.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace pc {

using ModuleEntry = Backend* (*)(const BackendOptions& options, std::string* error);

// The address of the entry `entry` of the module `name` (for instance
// "mazewalk-window.so"), looked for relative to the running program, as the
// build tree and an installation both lay it out: first in ../lib/mazewalk/
// beside the program's folder, then next to the program itself.  The module
// stays loaded for the rest of the run.  nullptr, with *why saying what
// failed, when it cannot be loaded.
void* LoadModuleSymbol(const char* name, const char* entry, std::string* why);

// A display from its module's entry: nullptr, with *error, when the module
// cannot be loaded ("cannot load the <what>: ...") or the display cannot
// open.  `entry` is the caller's own cache of the entry, loaded at the first
// call.
std::unique_ptr<Backend> OpenModuleBackend(ModuleEntry* entry, const char* name, const char* entryName,
                                           const char* what, const BackendOptions& options,
                                           std::string* error);

} // namespace pc
