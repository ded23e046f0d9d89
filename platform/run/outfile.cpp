// Output files written under a temporary name and renamed into place: see
// outfile.h.

#include "platform/run/outfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/run/signal_path.h"

namespace pc {
namespace {

// The file a write to `path` lands in: the target of a symbolic link,
// else the path itself.
std::string ResolvedTarget(const std::string& path) {
    struct stat link;
    // lstat looks at the link itself, where stat would follow it. A path that does not exist yet
    // is returned as given.
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;    // a dangling link is replaced itself
    std::string resolved = real;
    std::free(real);
    return resolved;
}

mode_t NewFileMode() {
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022 a new
    // file gets 0644; mkstemps alone would leave it readable by its owner only.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The folder part of a path as written ("." for none) and its last name.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary name for `target` (TARGET.XXXXXX.tmp, for mkstemps): its
// own name cut short where the whole would not fit in a name of its
// folder's file system, so that any name the target may have, its
// temporary file may have too.
std::string TemporaryTemplate(const std::string& target) {
    static constexpr char kSuffix[] = ".XXXXXX.tmp";
    constexpr size_t kSuffixLength = sizeof kSuffix - 1;
    const long most = ::pathconf(FolderOf(target).c_str(), _PC_NAME_MAX);
    const size_t limit = most > 0 ? static_cast<size_t>(most) : NAME_MAX;
    const std::string name = NameOf(target);
    const size_t keep = limit > kSuffixLength ? limit - kSuffixLength : 1;
    if (name.size() <= keep) return target + kSuffix;
    return target.substr(0, target.size() - name.size()) + name.substr(0, keep) + kSuffix;
}

// What an output's file is, for telling whether two paths write one file:
// a file that exists by its device and inode; one not yet made by its
// folder's device and inode and its name (so that two spellings of one
// folder, through links or a bind mount, are one folder); a device or FIFO
// is never one file with another.
struct Identity {
    bool special = false;
    bool exists = false;
    bool known = false;    // the file or its folder could be examined
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;      // of a file not yet made
};

Identity IdentityOf(const std::string& path) {
    Identity id;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        id.special = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
        id.exists = id.known = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        return id;
    }
    // Not there (a dangling link included): the file is made by this name
    // in this folder.
    id.name = NameOf(path);
    if (::stat(FolderOf(path).c_str(), &st) == 0) {
        id.known = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    return id;
}

} // namespace

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Open(const std::string& path, std::string* error) {
    Abandon();
    error_.clear();
    target_ = ResolvedTarget(path);
    struct stat existing;
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        *error = std::string("cannot create the file: ") + std::strerror(EISDIR);
        return false;
    }
    int fd = -1;
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a FIFO: written in place.  A FIFO without a reader
        // fails at once rather than blocking the program.
        fd = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    } else {
        const std::string name = TemporaryTemplate(target_);
        std::vector<char> buffer(name.begin(), name.end());
        buffer.push_back('\0');
        fd = ::mkstemps(buffer.data(), 4);
        if (fd >= 0) {
            temporary_ = buffer.data();
            ::fchmod(fd, exists ? (existing.st_mode & 07777) : NewFileMode());
        }
    }
    if (fd < 0) {
        *error = std::string("cannot create the file: ") + std::strerror(errno);
        temporary_.clear();
        return false;
    }
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
        *error = std::string("cannot create the file: ") + std::strerror(errno);
        ::close(fd);
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    if (!temporary_.empty()) signalEntry_ = SignalPathEnter(fd, temporary_, target_);
    return true;
}

bool OutputFile::MarkComplete(const void* tail, size_t tailLength) {
    if (!Flush()) return false;
    if (signalEntry_ < 0) return true;
    const off_t length = ::ftello(stream_);
    if (length >= 0) SignalPathMarkComplete(signalEntry_, static_cast<uint64_t>(length), tail, tailLength);
    return true;
}

void OutputFile::DiscardOnSignal() { SignalPathDiscard(signalEntry_); }

void OutputFile::NoteWriteError(int error) {
    if (error_.empty())
        error_ = std::string("cannot write the file: ") + std::strerror(error != 0 ? error : EIO);
}

void OutputFile::Fail(const std::string& reason) {
    if (error_.empty()) error_ = reason;
}

bool OutputFile::Write(const void* bytes, size_t count) {
    if (stream_ == nullptr || !error_.empty()) return false;
    if (count == 0) return true;
    // Cleared so that an older, unrelated errno is not reported; if it is still 0 after a failure,
    // NoteWriteError falls back to EIO.
    errno = 0;
    if (std::fwrite(bytes, 1, count, stream_) != count) {
        NoteWriteError(errno);
        return false;
    }
    return true;
}

bool OutputFile::Flush() {
    if (stream_ == nullptr || !error_.empty()) return false;
    errno = 0;
    if (std::fflush(stream_) != 0) {
        NoteWriteError(errno);
        return false;
    }
    return true;
}

bool OutputFile::Commit(std::string* error) {
    if (stream_ == nullptr) {
        *error = error_.empty() ? "cannot write the file: it was never opened" : error_;
        return false;
    }
    SignalPathLeave(signalEntry_);
    signalEntry_ = -1;
    Flush();
    errno = 0;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!closed) NoteWriteError(errno);
    if (error_.empty() && !temporary_.empty() &&
        std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error_ = "cannot rename " + temporary_ + " over the file: " + std::strerror(errno);
    }
    if (!error_.empty()) {
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
        temporary_.clear();
        *error = error_;
        return false;
    }
    temporary_.clear();
    return true;
}

void OutputFile::Abandon() {
    SignalPathLeave(signalEntry_);
    signalEntry_ = -1;
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool SameOutputFile(const std::string& a, const std::string& b) {
    const Identity ia = IdentityOf(a);
    const Identity ib = IdentityOf(b);
    if (ia.special || ib.special || ia.exists != ib.exists) return false;
    // Folders that cannot be examined: no file can be made in them either.
    if (!ia.known || !ib.known) return a == b;
    return ia.device == ib.device && ia.inode == ib.inode && ia.name == ib.name;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error) {
    OutputFile file;
    if (!file.Open(path, error)) return false;
    // A failed write is not checked here because Commit returns the first error.
    file.Write(bytes);
    return file.Commit(error);
}

} // namespace pc
