// Allocation failures on request for copybench_failalloc: the program's own
// calls of malloc come here (linked with --wrap=malloc).  With
// COPYBENCH_FAIL_BLOCK=N the N-th allocation of a 64000-byte block returns
// NULL; every other allocation goes to the real malloc.

#include <cstddef>
#include <cstdlib>

extern "C" void* __real_malloc(std::size_t size);

extern "C" void* __wrap_malloc(std::size_t size) {
    static int blocks = 0;
    if (size == 64000) {
        ++blocks;
        const char* fail = std::getenv("COPYBENCH_FAIL_BLOCK");
        if (fail != nullptr && std::atoi(fail) == blocks) return nullptr;
    }
    return __real_malloc(size);
}
