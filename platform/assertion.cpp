// The runtime's assertion report and abnormal termination.

#include "platform/assertion.h"

#include <cstdio>
#include <cstdlib>

#include "platform/fatal.h"

namespace pc {

void AssertionFailed(const char* expression, const char* module, int line) {
    std::fflush(stdout);
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, module, line);
    std::fprintf(stderr, "Abnormal program termination\r\n");
    FatalExit(3);
}

} // namespace pc
