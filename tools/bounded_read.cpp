// Reading an input with a bound (bounded_read.h): the entry is looked at
// first, and a file is opened only when it is a regular file small enough,
// without blocking (a FIFO put in its place meanwhile opens at once, and is
// then refused by what the open file is), and read up to one byte past the
// bound, so that a file that grew is refused too.

#include "tools/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/run/inputs.h"

namespace dataset {
namespace {

std::string TooLarge(unsigned long long size) {
    return "holds " + std::to_string(size) + " bytes, over the " + std::to_string(kMaxInputBytes) +
           " (1 MB) a file of a world can hold: not read";
}

} // namespace

Input ReadBounded(const std::string& path) {
    Input in;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        in.outcome = errno == ENOENT ? Input::kMissing : Input::kFailed;
        in.why = errno == ENOENT ? "missing" : std::string("cannot be read: ") + std::strerror(errno);
        return in;
    }
    if (!S_ISREG(st.st_mode)) {
        in.outcome = Input::kRefused;
        in.why = "is " + pc::KindOfFile(st.st_mode) + ", not a regular file: not read";
        return in;
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxInputBytes) {
        in.outcome = Input::kRefused;
        in.why = TooLarge(static_cast<unsigned long long>(st.st_size));
        return in;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        in.why = std::string("cannot be opened: ") + std::strerror(errno);
        return in;
    }
    struct stat opened;
    if (::fstat(fd, &opened) != 0) {
        in.why = std::string("cannot be read: ") + std::strerror(errno);
        ::close(fd);
        return in;
    }
    if (!S_ISREG(opened.st_mode)) {
        in.outcome = Input::kRefused;
        in.why = "is " + pc::KindOfFile(opened.st_mode) + ", not a regular file: not read";
        ::close(fd);
        return in;
    }
    // Chunk by chunk up to one byte past the bound.
    std::vector<uint8_t>& bytes = in.bytes;
    uint8_t chunk[65536];
    while (bytes.size() <= kMaxInputBytes) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            in.why = std::string("cannot be read: ") + std::strerror(errno);
            in.bytes.clear();
            ::close(fd);
            return in;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    if (bytes.size() > kMaxInputBytes) {
        in.outcome = Input::kRefused;
        in.why = "grew past the " + std::to_string(kMaxInputBytes) + " bytes (1 MB) a file of a world can hold while it was read";
        in.bytes.clear();
        return in;
    }
    in.outcome = Input::kRead;
    return in;
}

} // namespace dataset
