// A display that lives in a module of its own (media/module_load.h): its
// entry returns a Backend the caller owns.
#pragma once

#include <memory>
#include <string>

#include "platform/display/backend.h"

namespace pc {

using ModuleEntry = Backend* (*)(const BackendOptions& options, std::string* error);

// A display from its module's entry: nullptr, with *error, when the module
// cannot be loaded ("cannot load the <what>: ...") or the display cannot
// open.  `entry` is the caller's own cache of the entry, loaded at the first
// call.
std::unique_ptr<Backend> OpenModuleBackend(ModuleEntry* entry, const char* name, const char* entryName,
                                           const char* what, const BackendOptions& options,
                                           std::string* error);

} // namespace pc
