// The programs' fopen for reading, as the machine lets them open files: the
// link gives every call of fopen in a program of the machine (its own
// code, the platform's static libraries; not the shared libraries it
// loads) to __wrap_fopen here (-Wl,--wrap=fopen, platform/CMakeLists.txt).
//
// A file opened for reading is opened without waiting (inputs.h) and must
// be a regular file or a folder; anything else (a FIFO in the world, a
// link to a device) is a file that cannot be opened, errno EINVAL, so that
// the program says of it what it says of a missing file, where it would
// otherwise wait for ever or read without end.  Every other mode goes to
// the C library's fopen as it is.
//
// Not emulated: DOS's own device names (CON, NUL) opened as files.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/run/inputs.h"

extern "C" {

std::FILE* __real_fopen(const char* path, const char* mode);
std::FILE* __real_fopen64(const char* path, const char* mode);

namespace {

// "r", "rb", "re", ...: reading alone.
bool ReadingOnly(const char* mode) {
    return mode != nullptr && mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
}

std::FILE* OpenForReading(const char* path, const char* mode) {
    struct stat st;
    const int fd = pc::OpenInput(path, &st);
    if (fd < 0) return nullptr;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, mode);
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

} // namespace

std::FILE* __wrap_fopen(const char* path, const char* mode) {
    return ReadingOnly(mode) ? OpenForReading(path, mode) : __real_fopen(path, mode);
}

std::FILE* __wrap_fopen64(const char* path, const char* mode) {
    return ReadingOnly(mode) ? OpenForReading(path, mode) : __real_fopen64(path, mode);
}

} // extern "C"
