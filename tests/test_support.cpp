// Helpers shared by the tests; see test_support.h.

#include "tests/test_support.h"

#include <errno.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// Gives the tests whole-file access, scratch directories, child processes with captured output,
// and the raw pixels of PNG files. A child's output goes to temporary files, which the parent
// reads back once it has waited for the child; RunProgram builds on Child for this, while
// RunInChild forks without starting another program. Child keeps its progress in pid_ and status_:
// Running reaps the process and records its status, and Wait and the destructor rely on that
// record. ScratchDir and Child report a failed set-up through ok() and started(), whereas
// WriteFile and RunInChild throw.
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
    // mkstemp writes the name it chose over the X's, so pattern must be writable and holds the
    // real path afterwards.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return "";
    ::close(fd);
    return pattern;
}

} // namespace

// ---- files ------------------------------------------------------------------

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // For a file that did not open this inserts no characters and only marks text as failed, so
    // the result is still "".
    text << in.rdbuf();
    return text.str();
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators take every byte as it is; formatted extraction would skip white
    // space.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing comes before the check because the last buffered bytes are written only here; a full
    // device may show its error no sooner.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    // The explicit string_view picks the other overload, which does the writing and the error
    // check for both.
    WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool FileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool MakeDevice(const std::string& path, Device device) {
    // The memory devices, major 1.
    const unsigned minor = device == Device::kFull ? 7 : device == Device::kZero ? 5 : 3;
    // Needs the privilege to make device nodes; without it mknod fails and nothing is left at
    // path.
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) return false;
    // A node on a file system mounted nodev opens with EACCES.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    // The node exists by now, so it is taken away again before reporting failure.
    if (fd < 0) {
        ::unlink(path.c_str());
        return false;
    }
    ::close(fd);
    return true;
}

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() /
                           (std::string(program_invocation_short_name) + "-XXXXXX"))
                              .string();
    // path_ is set only on success, so an empty path_ is what marks failure for ok() and for the
    // destructor.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal in `ignored` instead of throwing out of a
    // destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

ScopedCwd::ScopedCwd(const std::string& dir) {
    char here[4096];
    if (::getcwd(here, sizeof here) != nullptr) saved_ = here;
    // The directory is changed only when the old one is known, so entered_ also promises the
    // destructor a place to return to.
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
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        bool drop = name.rfind("MAZEWALK_", 0) == 0;
        for (const auto& u : env.unset) drop = drop || u == name;
        // Names about to be set are dropped here, so the inherited value does not stand beside the
        // new one in the child's environment.
        for (const auto& s : env.set) drop = drop || s.first == name;
        if (!drop) entries.push_back(entry);
    }
    // These are added after the filter, so a test can still pass a MAZEWALK_ variable by naming it
    // in env.set.
    for (const auto& s : env.set) entries.push_back(s.first + "=" + s.second);
    std::vector<char*> envp;
    // envp points into the strings of entries, so entries must not grow or change from here until
    // the exec.
    for (auto& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    // exec wants pointers to writable characters, hence a copy of the constant argv that lives
    // until the call.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    // With no program to run pid_ stays -1 and started() is false; the destructor still removes
    // the two temporary files.
    if (args.empty()) return;
    const std::string cannot = "cannot start " + args[0] + ": ";

    if (outPath_.empty() || errPath_.empty()) return;
    const int out = ::open(outPath_.c_str(), O_WRONLY | O_TRUNC);
    const int err = ::open(errPath_.c_str(), O_WRONLY | O_TRUNC);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) {
        for (int fd : {out, err, in})
            if (fd >= 0) ::close(fd);
        return;
    }
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setpgid(0, 0);
        // Status 126 means the directory could not be entered and 127 that the program could not
        // be started. _exit leaves without running the parent's exit handlers or flushing its
        // copied buffers.
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execvpe(argp[0], argp.data(), envp.data());
        // Said on the child's standard error, where the test will look; a
        // failed write has nowhere else to go.
        const char* why = std::strerror(errno);
        if (::write(2, cannot.data(), cannot.size()) > 0) {
            [[maybe_unused]] const ssize_t written = ::write(2, why, std::strlen(why));
        }
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
    ::close(in);
}

Child::~Child() {
    // A child nobody waited for is killed at once if it still runs, and reaped, so that neither a
    // process nor a zombie outlives the object.
    if (pid_ > 0 && status_ == -2) Wait(0);
    if (!outPath_.empty()) std::remove(outPath_.c_str());
    if (!errPath_.empty()) std::remove(errPath_.c_str());
}

bool Child::Running() {
    // Once status_ is recorded the process id is no longer ours and may be reused, so waitpid is
    // not called again.
    if (pid_ <= 0 || status_ != -2) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        // Death by a signal is stored as -1, which differs from the -2 of a child not yet reaped.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    return true;
}

int Child::Wait(double seconds) {
    if (pid_ <= 0) return -1;
    const auto start = Clock::now();
    // Running is asked before the clock, so a child that has already ended keeps its own status
    // even when seconds is 0.
    while (Running()) {
        // The group kill also reaches processes the program started that stayed in its group. The
        // second kill covers a child that has not yet reached its setpgid call and so has no group
        // of that number.
        if (SecondsSince(start) >= seconds) {
            ::kill(-pid_, SIGKILL);
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            // A timeout reads as -1 even if the child managed to exit just before the signal.
            status_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

// May be called while the child runs; it then gives what has reached the file so far.
std::string Child::Out() const { return ReadFile(outPath_); }
std::string Child::Err() const { return ReadFile(errPath_); }

ProcessResult RunProgram(const std::vector<std::string>& argv, const Env& env, const std::string& cwd,
                         double timeoutSeconds) {
    const auto start = Clock::now();
    Child child(argv, env, cwd);
    ProcessResult r;
    r.status = child.Wait(timeoutSeconds);
    // Wait gives -1 for a timeout, a signal or a child that never started. A program that could
    // not be executed counts as exited, with status 127 and the reason in err.
    r.exited = r.status >= 0;
    r.seconds = SecondsSince(start);
    r.out = child.Out();
    r.err = child.Err();
    return r;
}

ProcessResult Shell(const std::string& command, const std::string& cwd) {
    // The empty Env still strips the MAZEWALK_ variables, and the default time limit applies.
    return RunProgram({"/bin/sh", "-c", command}, {}, cwd);
}

ProcessResult RunInChild(const std::function<void()>& body) {
    ProcessResult r;
    const std::string outPath = TempFile("out");
    const std::string errPath = TempFile("err");
    const int out = outPath.empty() ? -1 : ::open(outPath.c_str(), O_WRONLY | O_TRUNC);
    const int err = errPath.empty() ? -1 : ::open(errPath.c_str(), O_WRONLY | O_TRUNC);
    const auto start = Clock::now();
    // The child inherits a copy of any unwritten stdio output and would write it into the captured
    // file when it exits, so the buffers are emptied first.
    std::fflush(nullptr);
    // A file that did not open and a failed fork both end as -1, handled together below.
    const pid_t pid = out < 0 || err < 0 ? -1 : ::fork();
    if (pid == 0) {
        if (::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(98);
        body();
        // std::exit flushes stdio, so the body's printed output reaches the files. It does not
        // unwind the stack, so the child does not destroy the caller's local objects, such as a
        // ScratchDir the parent still uses.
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
    // There is no time limit here, so a body that does not end blocks the test. A body killed by a
    // signal leaves exited false and status -1.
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
    // An error inside libpng jumps back here with a nonzero value, so one branch frees the
    // structures for every failing call below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return "libpng cannot read it";
    }
    png_init_io(png, file);
    // The identity transform keeps samples as stored, so palette indices are not expanded into
    // colours.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    const int width = static_cast<int>(png_get_image_width(png, info));
    const int height = static_cast<int>(png_get_image_height(png, info));
    // For a width of 320, 8-bit indexed or grey rows take 320 bytes and pass; 8-bit RGB takes 960
    // and 4-bit indices 160, and both are refused.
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
        // Rows are joined without padding, as At expects. They belong to libpng and are freed with
        // png below, so they are copied first.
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
    // The fault is a string literal, so it stays valid after the file is closed.
    const char* fault = ReadPngRows(file, image);
    std::fclose(file);
    if (fault != nullptr && error != nullptr) *error = path + ": " + fault;
    return fault == nullptr;
}

} // namespace test_support
