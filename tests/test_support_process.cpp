// Child processes for the tests (test_support.h): programs run with their
// exit status and output captured, under a file-size limit when asked, and
// pieces of the test process run in a child of their own.

#include "tests/test_support.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

// Runs programs and pieces of the test process as child processes, and hands back their exit
// status, output and run time. Output goes into temporary files rather than being held in memory,
// so it can be read while the child still runs. Without a file-size limit the child writes
// straight into those files; with one it writes into pipes that a thread of this process copies
// across. A started child has to be reaped through Running() or Wait() before its output counts as
// complete, and the destructor kills and reaps whatever is left.
extern char** environ;

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

// A steady clock, so a change of the system time cannot stretch or cut a timeout.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A new empty file under the temporary directory, named after the test
// program and what it holds; "" when none could be made.
std::string TempFile(const std::string& what) {
    std::string pattern = (std::filesystem::temp_directory_path() /
                           (std::string(program_invocation_short_name) + "-" + what + "-XXXXXX"))
                              .string();
    // mkstemp writes the chosen name over the XXXXXX, so `pattern` is the real path from here on.
    // The caller has to remove the file.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return "";
    ::close(fd);
    return pattern;
}

} // namespace

// ---- processes --------------------------------------------------------------

Child::Child(const std::vector<std::string>& argv, const Env& env, const std::string& cwd) {
    outPath_ = TempFile("out");
    errPath_ = TempFile("err");

    // Everything the child needs is built before the fork.
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // Inherited names that `set` gives again are dropped too, so HOME in `set` leaves one HOME
        // entry, not two. A MAZEWALK_ variable in `set` still reaches the child, being added after
        // this filter.
        bool drop = name.rfind("MAZEWALK_", 0) == 0;
        for (const auto& u : env.unset) drop = drop || u == name;
        for (const auto& s : env.set) drop = drop || s.first == name;
        if (!drop) entries.push_back(entry);
    }
    for (const auto& s : env.set) entries.push_back(s.first + "=" + s.second);
    // The pointers lead into `entries`, which must not grow or change from here until the exec.
    std::vector<char*> envp;
    for (auto& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    // execvpe wants writable strings, hence the copy. It looks a bare name up in the PATH of this
    // process, so a PATH in `set` does not change which program is found.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    if (args.empty()) return;
    const std::string cannot = "cannot start " + args[0] + ": ";

    if (outPath_.empty() || errPath_.empty()) return;
    // Close-on-exec keeps these descriptors out of the program; the copies that dup2 makes as 0, 1
    // and 2 lack the flag and stay open.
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
        // The exit status tells which step failed before the program ran: 126 the directory, 125
        // the size limit, 127 the exec. _exit keeps the exit handlers of the test process from
        // running in the child.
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
    // This process must give up its write ends of the pipes: while one stayed open, Drain would
    // never read an end of file.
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
        // The 50 ms timeout lets the loop look at reaped_ even when a grandchild holds a pipe open
        // and writes nothing.
        const int ready = ::poll(p, 2, 50);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            // Only a silent interval ends the copying, so bytes still in the pipes when the child
            // was reaped are copied first.
            if (reaped_ || ready < 0) break;
            continue;
        }
        for (int k = 0; k < 2; ++k) {
            if (p[k].fd < 0 || p[k].revents == 0) continue;
            const ssize_t n = ::read(p[k].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(p[k].fd);
                // poll skips a negative descriptor, and the outer loop ends once both are -1.
                p[k].fd = -1;
                continue;
            }
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(to[k], buffer + done, static_cast<size_t>(n - done));
                // The rest of this chunk is dropped, but the pipe is still read, so the child does
                // not block on a full one.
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

// The child is ended first, then the thread, and only then are the files removed that the thread
// writes to.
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
        // A signal gives -1, which differs from the -2 of a child not yet reaped. Once status_ has
        // changed, waitpid is not called for this pid again.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    return true;
}

int Child::Wait(double seconds) {
    if (pid_ <= 0) return -1;
    const auto start = Clock::now();
    while (Running()) {
        // Running() is asked before the time is checked, so Wait(0) still returns the status of a
        // child that has already ended. Otherwise the whole process group is killed, and then the
        // child by its own pid, in case it has not made its group yet.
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
    // While status_ is -2 this returns at once, and the caller reads what has been copied so far.
    // Only Running() and Wait() change status_.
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
    // Exit statuses run from 0 to 255, so -1 covers a signal, a timeout and a program that never
    // started.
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
    // Text still buffered here would be copied by the fork and written a second time, into the
    // child's captured output.
    std::fflush(nullptr);
    const pid_t pid = out < 0 || err < 0 ? -1 : ::fork();
    if (pid == 0) {
        if (::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(98);
        body();
        // exit, unlike _exit, flushes what the body printed through stdio. It also runs static
        // destructors, which therefore have to allow for being in a child.
        std::exit(0);
    }
    for (int fd : {out, err})
        if (fd >= 0) ::close(fd);
    if (pid < 0) {
        std::remove(outPath.c_str());
        std::remove(errPath.c_str());
        throw std::runtime_error("cannot start a child process");
    }
    // There is no time limit here: the caller waits for as long as the body runs.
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

} // namespace test_support
