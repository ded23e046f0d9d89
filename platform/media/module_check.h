// Inside the module loader: what a module's file must be before it is
// mapped (module_load.h).  Mapping runs a module's constructors, so every
// check that can refuse it comes first:
//
//   who may change it   the file and the folder it is found in (and the
//                       folder of the file a link names) belong to this
//                       user or to root, and nobody else may write them
//                       (no group or other write bit), as ssh holds a
//                       user's keys;
//   what it is          a regular file, an ELF shared object of this
//                       machine (its class, byte order and processor);
//                       else a clear line naming the machine it is for;
//   that it is whole    the headers, every segment's bytes and the
//                       sections' table lie within the file; every loaded
//                       segment (PT_LOAD) in ascending order and none over
//                       another; one PT_DYNAMIC, inside a loaded segment;
//                       every other segment with a size (notes, RELRO, the
//                       unwinding table, TLS) inside a loaded segment.
//
// Not checked: the folders above the module's (an installation's
// lib/mazewalk lies under folders the system's administrator keeps), the
// libraries it needs (the dynamic loader finds them where the system says),
// the code itself.
#pragma once

#include <string>

namespace pc {

// True when the file at `path` may be mapped as a module; false with *why
// set to one phrase that starts with the path.
bool ModuleFileSound(const std::string& path, std::string* why);

} // namespace pc
