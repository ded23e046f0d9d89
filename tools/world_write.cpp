// Writing a world into a folder through temporary files and renames
// (world_write.h).  Plain POSIX calls: every write checked and retried
// where it was cut short, every file flushed before any is renamed.

#include "tools/world_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/run/printable.h"

namespace dataset {
namespace {

std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string TempName(const std::string& folder, const std::string& name) {
    return Join(folder, "." + name + ".mkdata-new");
}

std::string Shown(const std::string& path) { return pc::Printable(path); }

// The ending signals, held back while a world is written.
sigset_t EndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, s);
    return set;
}

bool EndingSignalPending(const sigset_t& ending) {
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        if (sigismember(&pending, s) && sigismember(&ending, s)) return true;
    return false;
}

// Writes `bytes` to a new file at `path` (never through a link, never over
// a file) and flushes it to the disk.  False with errno set.
bool WriteNew(const std::string& path, const std::vector<uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int saved = n < 0 ? errno : EIO;
            ::close(fd);
            errno = saved;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return false;
    }
    return ::close(fd) == 0;
}

// The folder's own entry flushed, so that the renames last; a file system
// that cannot flush a folder has nothing to flush.
void FlushFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

std::vector<std::string> WorldFilesIn(const std::string& folder, const std::vector<std::string>& names) {
    std::vector<std::string> held;
    struct stat st;
    for (const std::string& name : names)
        if (::lstat(Join(folder, name).c_str(), &st) == 0) held.push_back(name);
    return held;
}

bool WriteWorld(const std::string& folder, const std::vector<WorldFile>& files, std::string* error) {
    std::error_code ec;
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        *error = Shown(folder) + " is not a folder: nothing written";
        return false;
    }
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        *error = "cannot create folder " + Shown(folder) + ": " + ec.message();
        return false;
    }
    // A folder in a file's place would stop its rename half way through the
    // world: refused before anything is written.  Temporary files an
    // interrupted run left go first.
    for (const WorldFile& f : files) {
        const std::string path = Join(folder, f.name);
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            *error = Shown(path) + " is a folder, not a file of the world: nothing written";
            return false;
        }
        const std::string temp = TempName(folder, f.name);
        if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
            *error = "cannot remove " + Shown(temp) + " (left by an earlier run): " + std::strerror(errno) +
                     "; nothing written";
            return false;
        }
    }

    const sigset_t ending = EndingSignals();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &ending, &before);
    size_t written = 0;
    auto removeTemps = [&](size_t from) {
        for (size_t i = from; i < written; ++i) ::unlink(TempName(folder, files[i].name).c_str());
    };
    for (const WorldFile& f : files) {
        if (!WriteNew(TempName(folder, f.name), f.bytes)) {
            const int why = errno;
            if (why != EEXIST) ::unlink(TempName(folder, f.name).c_str());
            removeTemps(0);
            sigprocmask(SIG_SETMASK, &before, nullptr);
            *error = "cannot write " + Shown(Join(folder, f.name)) + " (as " + Shown(TempName(folder, f.name)) +
                     "): " + std::strerror(why) + "; the folder is as it was";
            return false;
        }
        ++written;
        if (EndingSignalPending(ending)) {
            // Asked to end while the new world is not yet whole: the old one
            // stays, and the signal ends the run as it would have.
            removeTemps(0);
            sigprocmask(SIG_SETMASK, &before, nullptr);
            *error = "interrupted: the folder " + Shown(folder) + " is as it was";
            return false;
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string temp = TempName(folder, files[i].name), path = Join(folder, files[i].name);
        if (::rename(temp.c_str(), path.c_str()) != 0) {
            const int why = errno;
            removeTemps(i);
            sigprocmask(SIG_SETMASK, &before, nullptr);
            *error = "cannot rename " + Shown(temp) + " to " + Shown(path) + ": " + std::strerror(why) + "; " +
                     (i == 0 ? "the folder is as it was" : "the folder holds part of the new world");
            return false;
        }
    }
    FlushFolder(folder);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return true;
}

} // namespace dataset
