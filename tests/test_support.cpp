// Helpers shared by the tests; see test_support.h.

#include "tests/test_support.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A new empty file under the temporary directory, named after the test
// program and what it holds; "" when none could be made.
std::string TempFile(const std::string& what) {
    std::string pattern = (std::filesystem::temp_directory_path() /
                           (std::string(program_invocation_short_name) + "-" + what + "-XXXXXX"))
                              .string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return "";
    ::close(fd);
    return pattern;
}

// A home of the test program's own: HOME and the XDG folders of the test
// process (so of every program it starts, unless a test names its own) in
// a scratch folder, made as the program starts and removed as it ends, so
// that nothing a test runs writes into the home of the user running it (a
// GL driver's shader cache, a default picture folder).
class ScratchHome {
public:
    ScratchHome() {
        std::string pattern = (std::filesystem::temp_directory_path() /
                               (std::string(program_invocation_short_name) + "-home-XXXXXX"))
                                  .string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        path_ = pattern;
        const std::pair<const char*, const char*> folders[] = {
            {"HOME", ""}, {"XDG_CONFIG_HOME", "/.config"}, {"XDG_CACHE_HOME", "/.cache"},
            {"XDG_DATA_HOME", "/.local/share"}, {"XDG_STATE_HOME", "/.local/state"},
            {"XDG_RUNTIME_DIR", "/runtime"}};
        for (const auto& [name, below] : folders) {
            std::error_code ignored;
            std::filesystem::create_directories(path_ + below, ignored);
            ::setenv(name, (path_ + below).c_str(), 1);
        }
        ::chmod((path_ + "/runtime").c_str(), 0700);
        ::unsetenv("XDG_PICTURES_DIR");
    }
    ~ScratchHome() {
        // A child of the test that ends by exit() is not the one that made it.
        if (path_.empty() || ::getpid() != maker_) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

private:
    std::string path_;
    pid_t maker_ = ::getpid();
};

const ScratchHome scratchHome;

} // namespace

// ---- files ------------------------------------------------------------------

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool FileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

FifoReader::FifoReader(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 && !MakeFifo(path)) return;
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A writer of its own, so that the FIFO never reads as ended between
    // the writers that come and go.
    const int keep = fd_ < 0 ? -1 : ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (keep < 0 || ::pipe2(stop_, O_CLOEXEC) != 0) {
        for (int fd : {fd_, keep})
            if (fd >= 0) ::close(fd);
        fd_ = -1;
        return;
    }
    thread_ = std::thread([this, keep] {
        char buffer[65536];
        for (;;) {
            pollfd p[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(p, 2, -1) < 0 && errno != EINTR) break;
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) bytes_.append(buffer, static_cast<size_t>(n));
            if (n <= 0 && (p[1].revents & POLLIN) != 0) break;   // stopped, nothing left
        }
        ::close(keep);
    });
}

std::string FifoReader::Stop() {
    if (thread_.joinable()) {
        const char stop = 's';
        if (::write(stop_[1], &stop, 1) == 1) thread_.join();
    }
    return bytes_;
}

FifoReader::~FifoReader() {
    Stop();
    if (thread_.joinable()) thread_.detach();
    for (int fd : {fd_, stop_[0], stop_[1]})
        if (fd >= 0) ::close(fd);
}

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() /
                           (std::string(program_invocation_short_name) + "-XXXXXX"))
                              .string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchDir::~ScratchDir() {
    if (path_.empty()) return;
    const char* keep = std::getenv("MAZEWALK_KEEP_TEST_FILES");
    if (keep != nullptr && std::strcmp(keep, "1") == 0 && ::testing::Test::HasFailure()) {
        std::fprintf(stderr, "kept the failed test's files in %s\n", path_.c_str());
        return;
    }
    // A program the test started may still be finishing its files (ended
    // by a signal as a failed test tears down): removed again until it is
    // gone, for a few seconds at most.
    std::error_code error;
    for (int tries = 0; tries < 100; ++tries) {
        std::filesystem::remove_all(path_, error);
        if (!error && !std::filesystem::exists(path_, error)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}

ScopedCwd::ScopedCwd(const std::string& dir) {
    char here[4096];
    if (::getcwd(here, sizeof here) != nullptr) saved_ = here;
    entered_ = !saved_.empty() && ::chdir(dir.c_str()) == 0;
}

ScopedCwd::~ScopedCwd() {
    // A test process left in a directory about to be removed is no use.
    if (entered_ && ::chdir(saved_.c_str()) != 0) std::abort();
}

// ---- processes --------------------------------------------------------------

Child::Child(const std::vector<std::string>& argv, const Env& env, const std::string& cwd) {
    outPath_ = TempFile("out");
    errPath_ = TempFile("err");

    // Everything the child needs is built before the fork.
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool drop = name.rfind("MAZEWALK_", 0) == 0;
        for (const auto& u : env.unset) drop = drop || u == name;
        for (const auto& s : env.set) drop = drop || s.first == name;
        if (!drop) entries.push_back(entry);
    }
    for (const auto& s : env.set) entries.push_back(s.first + "=" + s.second);
    std::vector<char*> envp;
    for (auto& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    if (args.empty()) return;
    const std::string cannot = "cannot start " + args[0] + ": ";

    if (outPath_.empty() || errPath_.empty()) return;
    const int outFile = ::open(outPath_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const int errFile = ::open(errPath_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Under a file-size limit the child's standard output and error are
    // pipes, copied into the files here, where no limit holds.
    const bool limited = env.fileSizeLimit >= 0;
    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    const bool piped = !limited || (::pipe2(outPipe, O_CLOEXEC) == 0 && ::pipe2(errPipe, O_CLOEXEC) == 0);
    const auto closeAll = [&] {
        for (int fd : {outFile, errFile, in, outPipe[1], errPipe[1]})
            if (fd >= 0) ::close(fd);
    };
    if (outFile < 0 || errFile < 0 || in < 0 || !piped) {
        closeAll();
        for (int fd : {outPipe[0], errPipe[0]})
            if (fd >= 0) ::close(fd);
        return;
    }
    const int out = limited ? outPipe[1] : outFile;
    const int err = limited ? errPipe[1] : errFile;
    const rlimit limit{static_cast<rlim_t>(env.fileSizeLimit), static_cast<rlim_t>(env.fileSizeLimit)};
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setpgid(0, 0);
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (limited && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
        ::execvpe(argp[0], argp.data(), envp.data());
        // Said on the child's standard error, where the test will look; a
        // failed write has nowhere else to go.
        const char* why = std::strerror(errno);
        if (::write(2, cannot.data(), cannot.size()) > 0) {
            [[maybe_unused]] const ssize_t written = ::write(2, why, std::strlen(why));
        }
        ::_exit(127);
    }
    if (limited && pid_ > 0) {
        const int fromOut = outPipe[0], fromErr = errPipe[0], toOut = outFile, toErr = errFile;
        drain_ = std::thread([this, fromOut, fromErr, toOut, toErr] { Drain(fromOut, fromErr, toOut, toErr); });
        // The files are the thread's now; the child's ends are its own.
        for (int fd : {in, outPipe[1], errPipe[1]}) ::close(fd);
        return;
    }
    closeAll();
    for (int fd : {outPipe[0], errPipe[0]})
        if (fd >= 0) ::close(fd);
}

// Copies the pipes into the files until the child and whatever it started
// have closed them, or the child has been reaped and nothing more comes.
void Child::Drain(int fromOut, int fromErr, int toOut, int toErr) {
    char buffer[65536];
    pollfd p[2] = {{fromOut, POLLIN, 0}, {fromErr, POLLIN, 0}};
    const int to[2] = {toOut, toErr};
    while (p[0].fd >= 0 || p[1].fd >= 0) {
        const int ready = ::poll(p, 2, 50);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            if (reaped_ || ready < 0) break;
            continue;
        }
        for (int k = 0; k < 2; ++k) {
            if (p[k].fd < 0 || p[k].revents == 0) continue;
            const ssize_t n = ::read(p[k].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(p[k].fd);
                p[k].fd = -1;
                continue;
            }
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(to[k], buffer + done, static_cast<size_t>(n - done));
                if (w <= 0) break;
                done += w;
            }
        }
    }
    for (const pollfd& q : p)
        if (q.fd >= 0) ::close(q.fd);
    ::close(toOut);
    ::close(toErr);
}

Child::~Child() {
    if (pid_ > 0 && status_ == -2) Wait(0);
    if (drain_.joinable()) {
        reaped_ = true;
        drain_.join();
    }
    if (!outPath_.empty()) std::remove(outPath_.c_str());
    if (!errPath_.empty()) std::remove(errPath_.c_str());
}

bool Child::Running() {
    if (pid_ <= 0 || status_ != -2) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    return true;
}

int Child::Wait(double seconds) {
    if (pid_ <= 0) return -1;
    const auto start = Clock::now();
    while (Running()) {
        if (SecondsSince(start) >= seconds) {
            ::kill(-pid_, SIGKILL);
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            status_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

std::string Child::Out() {
    Drained();
    return ReadFile(outPath_);
}

std::string Child::Err() {
    Drained();
    return ReadFile(errPath_);
}

void Child::Drained() {
    if (!drain_.joinable() || status_ == -2) return;
    reaped_ = true;
    drain_.join();
}

ProcessResult RunProgram(const std::vector<std::string>& argv, const Env& env, const std::string& cwd,
                         double timeoutSeconds) {
    const auto start = Clock::now();
    Child child(argv, env, cwd);
    ProcessResult r;
    r.status = child.Wait(timeoutSeconds);
    r.exited = r.status >= 0;
    r.seconds = SecondsSince(start);
    r.out = child.Out();
    r.err = child.Err();
    return r;
}

ProcessResult Shell(const std::string& command, const std::string& cwd, const Env& env) {
    return RunProgram({"/bin/sh", "-c", command}, env, cwd);
}

ProcessResult RunInChild(const std::function<void()>& body) {
    ProcessResult r;
    const std::string outPath = TempFile("out");
    const std::string errPath = TempFile("err");
    const int out = outPath.empty() ? -1 : ::open(outPath.c_str(), O_WRONLY | O_TRUNC);
    const int err = errPath.empty() ? -1 : ::open(errPath.c_str(), O_WRONLY | O_TRUNC);
    const auto start = Clock::now();
    std::fflush(nullptr);
    const pid_t pid = out < 0 || err < 0 ? -1 : ::fork();
    if (pid == 0) {
        if (::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(98);
        body();
        std::exit(0);
    }
    for (int fd : {out, err})
        if (fd >= 0) ::close(fd);
    if (pid < 0) {
        std::remove(outPath.c_str());
        std::remove(errPath.c_str());
        throw std::runtime_error("cannot start a child process");
    }
    int wstatus = 0;
    if (::waitpid(pid, &wstatus, 0) == pid) {
        r.exited = WIFEXITED(wstatus);
        if (r.exited) r.status = WEXITSTATUS(wstatus);
    }
    r.seconds = SecondsSince(start);
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return r;
}

// ---- pictures -----------------------------------------------------------------

bool IndexedPng::Indexed8() const { return colourType == PNG_COLOR_TYPE_PALETTE && bitDepth == 8; }

namespace {

// What is wrong with the picture in `file`, or nullptr when it is read.
const char* ReadPngRows(std::FILE* file, IndexedPng* image) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return "libpng cannot read it";
    }
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    const int width = static_cast<int>(png_get_image_width(png, info));
    const int height = static_cast<int>(png_get_image_height(png, info));
    const bool oneByte = png_get_rowbytes(png, info) == static_cast<size_t>(width);
    if (oneByte) {
        image->width = width;
        image->height = height;
        image->bitDepth = png_get_bit_depth(png, info);
        image->colourType = png_get_color_type(png, info);
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) != 0)
            for (int i = 0; i < count; ++i)
                image->palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
        png_bytepp rows = png_get_rows(png, info);
        image->pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) image->pixels.insert(image->pixels.end(), rows[y], rows[y] + width);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return oneByte ? nullptr : "not one byte a pixel";
}

} // namespace

bool ReadIndexedPng(const std::string& path, IndexedPng* image, std::string* error) {
    *image = IndexedPng();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        if (error != nullptr) *error = "cannot open " + path;
        return false;
    }
    const char* fault = ReadPngRows(file, image);
    std::fclose(file);
    if (fault != nullptr && error != nullptr) *error = path + ": " + fault;
    return fault == nullptr;
}

} // namespace test_support
