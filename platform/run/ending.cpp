// The process's end and its status: see ending.h.

#include "platform/run/ending.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pc {
namespace {

const char* name = "";
PowerOffHandler powerOffAtExit = nullptr;

// Flushes standard output; false after a line on standard error when it, or
// any earlier write to it, failed.
bool StandardOutputWritten() {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int why = errno;
    if (flushed && std::ferror(stdout) == 0) return true;
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", name,
                 !flushed && why != 0 ? std::strerror(why) : "a write failed");
    return false;
}

void AtExit(int status) {
    const bool outputs = powerOffAtExit(status);
    const bool out = StandardOutputWritten();
    int final = status;
    if (status == 0 && !out) {
        final = 1;
    } else if (status == 0 && !outputs) {
        final = kOutputFailedStatus;
    }
    if (final != status) {
        std::fflush(nullptr);
        ::_exit(final);
    }
}

} // namespace

void RegisterEnding(const char* programName, PowerOffHandler powerOff) {
    static bool registered = false;
    name = programName != nullptr ? programName : "";
    powerOffAtExit = powerOff;
    if (registered) return;
    registered = true;
    OnProcessExit(AtExit);
}

} // namespace pc
