// Opening what a run reads without waiting: see inputs.h.

#include "platform/run/inputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pc {

// Opens without blocking, takes the status from the descriptor rather than the path, so that both
// concern the same file, then restores blocking reads; KindOfFile puts such a status's mode into
// words.
int OpenInput(const char* path, struct stat* st) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, st) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // close may change errno, and the caller is to see the first failure.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

std::string KindOfFile(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

} // namespace pc
