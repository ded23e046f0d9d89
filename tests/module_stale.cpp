// A PNG module of another build, for the loader's tests: the entry that the
// programs look for, which writes nothing, with the interface version given
// as STALE_INTERFACE, or none at all (a build from before there was one).

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/media/module_load.h"

#ifdef STALE_INTERFACE
extern "C" [[gnu::visibility("default")]] const uint32_t MazewalkModuleInterface = STALE_INTERFACE;
#endif

extern "C" [[gnu::visibility("default")]] bool MazewalkWriteIndexedPng(std::FILE*, int, int, const uint8_t*,
                                                                       const uint8_t (*)[3], int, std::string* error) {
    *error = "the stale module was used";
    return false;
}
