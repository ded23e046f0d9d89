// A program on a terminal of the test's own: a pseudo-terminal whose slave
// is the child's controlling terminal and its standard input, output and
// error, and whose master the test reads (as fast or as slowly as it
// likes, in pieces of its choosing) and types into.  The display's
// primary-attributes query is answered as a plain terminal answers it, so
// that the display does not wait for a reply that would not come.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pty_run {

using Clock = std::chrono::steady_clock;

class PtyChild {
public:
    // Runs body() in a child on a new cols x rows terminal; the child ends
    // with status 0 when body returns.
    PtyChild(int cols, int rows, const std::function<void()>& body) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        const char* name = ::ptsname(master_);
        if (name == nullptr) return;
        const std::string slave = name;
        slave_ = slave;
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        ::ioctl(master_, TIOCSWINSZ, &ws);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            const int fd = ::open(slave.c_str(), O_RDWR);
            if (fd < 0) ::_exit(120);
            ::ioctl(fd, TIOCSCTTY, 0);
            for (int i = 0; i < 3; ++i) ::dup2(fd, i);
            if (fd > 2) ::close(fd);
            body();
            ::_exit(0);
        }
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        started_ = Clock::now();
    }
    ~PtyChild() {
        if (pid_ > 0 && status_ == -2) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The terminal's name, to open it again (its modes read there).
    const std::string& slave() const { return slave_; }
    // Bytes written to the terminal and not read yet.
    int Unread() const {
        int n = 0;
        return ::ioctl(master_, FIONREAD, &n) == 0 ? n : -1;
    }
    double Seconds() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }

    // Reads at most `max` bytes, waiting up to `waitMs` for some; returns
    // how many came (0 also once the child has gone).
    size_t Read(size_t max, int waitMs) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0 || (p.revents & POLLIN) == 0) return 0;
        std::string buffer(max, '\0');
        const ssize_t n = ::read(master_, buffer.data(), max);
        if (n <= 0) return 0;
        output.append(buffer.data(), static_cast<size_t>(n));
        arrivals.emplace_back(Seconds(), output.size());
        // Primary attributes asked: a terminal of no particular kind.
        for (size_t at; (at = output.find("\x1b[c", answered_)) != std::string::npos;) {
            answered_ = at + 3;
            Type(replies + "\x1b[?62;22c");
        }
        return static_cast<size_t>(n);
    }
    void Type(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) done += static_cast<size_t>(n);
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // True once the child has ended.
    bool Exited() {
        if (status_ != -2) return true;
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) != pid_) return false;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return true;
    }

    // Reads everything until the child ends (or `seconds` pass: then it is
    // killed); its exit status, or -1.
    int Finish(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (status_ == -2) {
            Read(65536, 20);
            if (Exited()) break;
            if (Clock::now() > until) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                status_ = -1;
            }
        }
        while (Read(65536, 50) > 0) {}
        return status_;
    }

    std::string replies;                                // sent before the DA1 reply
    std::string output;                                 // every byte read so far
    std::vector<std::pair<double, size_t>> arrivals;    // seconds, output's size then

private:
    int master_ = -1;
    std::string slave_;
    pid_t pid_ = -1;
    int status_ = -2;
    size_t answered_ = 0;
    Clock::time_point started_;
};

} // namespace pty_run
