// The interface version every module carries (module_load.h), built into
// each one by the build's mazewalk_module function, so that the loader can
// refuse a module left from a build whose entries had other types.

#include <cstdint>

#include "platform/media/module_load.h"

extern "C" [[gnu::visibility("default")]] const uint32_t MazewalkModuleInterface = pc::kModuleInterface;
