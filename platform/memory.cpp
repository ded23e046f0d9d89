// Free memory on Linux: what the kernel says is available (memory.h).  The
// page has its own (web/memory_web.cpp).

#include "platform/memory.h"

#include <fstream>
#include <string>

namespace pc {

uint64_t FreeMemoryBytes() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t value = 0;
    std::string unit;
    while (in >> key >> value >> unit) {
        if (key == "MemAvailable:") return value * 1024;
    }
    return 0;
}

} // namespace pc
