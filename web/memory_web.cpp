// Free memory in the page: what the module's memory can still grow by
// (memory.h).

#include <emscripten/heap.h>

#include "platform/memory.h"

namespace pc {

uint64_t FreeMemoryBytes() { return emscripten_get_heap_max() - *emscripten_get_sbrk_ptr(); }

} // namespace pc
