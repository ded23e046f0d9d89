// Allocation failures on request for mazewalk_failalloc, the viewer built
// once more with its own calls of malloc and calloc wrapped at link time
// (--wrap=malloc,--wrap=calloc).  FAILALLOC="malloc N K" (or "calloc N K")
// makes the K-th allocation of exactly N bytes through that call return
// NULL; every other allocation goes to the real one.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __real_calloc(std::size_t count, std::size_t size);

namespace {

struct Failure {
    char call[8] = "";
    std::size_t bytes = 0;
    int nth = 0;
    int seen = 0;
};

Failure& Wanted() {
    static Failure f = [] {
        Failure w;
        const char* wanted = std::getenv("FAILALLOC");
        unsigned long bytes = 0;
        if (wanted == nullptr || std::sscanf(wanted, "%7s %lu %d", w.call, &bytes, &w.nth) != 3)
            w.nth = 0;
        w.bytes = bytes;
        return w;
    }();
    return f;
}

bool Fails(const char* call, std::size_t bytes) {
    Failure& f = Wanted();
    if (f.nth == 0 || bytes != f.bytes || std::strcmp(call, f.call) != 0) return false;
    return ++f.seen == f.nth;
}

} // namespace

extern "C" void* __wrap_malloc(std::size_t size) {
    return Fails("malloc", size) ? nullptr : __real_malloc(size);
}

extern "C" void* __wrap_calloc(std::size_t count, std::size_t size) {
    return Fails("calloc", count * size) ? nullptr : __real_calloc(count, size);
}
