// The terminal's output; see terminal_output.h.

#include "platform/display/terminal/terminal_output.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace pc {

// False can come after part of the bytes has gone out. The limit is looked at only after a write
// that took nothing, so even a zero limit gets one attempt.
bool WriteWithin(int fd, const char* bytes, size_t size, FrameWriter::Clock::duration limit) {
    using Clock = FrameWriter::Clock;
    const Clock::time_point until = Clock::now() + limit;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        const Clock::time_point now = Clock::now();
        if (now >= until) return false;
        pollfd p{fd, POLLOUT, 0};
        // The cast rounds down, so one is added below: with 0.4 ms left, poll waits 1 ms instead
        // of returning at once and spinning. Its result is not needed, as the next write shows how
        // things stand.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
        ::poll(&p, 1, static_cast<int>(ms) + 1);
    }
    return true;
}

FrameWriter::~FrameWriter() {
    if (!maker_.joinable()) return;
    // Frames on their way get two seconds. After that the maker drops a frame not yet handed over,
    // but the writer looks at stop_ only between frames, so its join waits for the one in hand.
    WaitIdle(std::chrono::seconds(2));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    maker_.join();
    writer_.join();
}

void FrameWriter::Start(int fd) {
    if (maker_.joinable()) return;
    fd_ = fd;
    // The threads take no signals: their handlers run on the program's.
    sigset_t all, old;
    sigfillset(&all);
    // A new thread inherits its creator's mask, so blocking first leaves no moment in which a
    // signal could land on either thread.
    pthread_sigmask(SIG_SETMASK, &all, &old);
    maker_ = std::thread([this] { Make(); });
    writer_ = std::thread([this] { Write(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

bool FrameWriter::Idle() {
    std::lock_guard<std::mutex> lock(mutex_);
    // left_ falls without the mutex while a frame is sent, hence the atomic. With 5904 of 10000
    // bytes taken, 4096 are left and the next frame may be made.
    return !making_ && (!writing_ || left_.load() <= kOverlapBytes);
}

void FrameWriter::Send(std::function<std::string()> make) {
    if (!maker_.joinable()) {
        const std::string frame = make();
        WriteWithin(fd_, frame.data(), frame.size(), std::chrono::seconds(2));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        make_ = std::move(make);
        // Stays true after make_ is taken, through the making and the wait for the writer, which
        // keeps Idle false all that time.
        making_ = true;
    }
    changed_.notify_all();
}

bool FrameWriter::WaitIdle(Clock::duration limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return !making_ && !writing_; });
}

bool FrameWriter::WriteNow(const std::string& bytes, Clock::duration limit) {
    // Takes no lock: only the caller's order keeps these bytes out of the middle of a frame.
    return WriteWithin(fd_, bytes.data(), bytes.size(), limit);
}

uint64_t FrameWriter::finished() {
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
}

void FrameWriter::Make() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return (making_ && make_) || stop_; });
        if (stop_) return;
        const std::function<std::string()> make = std::move(make_);
        // A moved-from std::function may still hold something, so it is emptied explicitly.
        make_ = nullptr;
        lock.unlock();
        std::string frame = make();
        lock.lock();
        // Sent once the frame before is finished.
        changed_.wait(lock, [this] { return !writing_ || stop_; });
        if (stop_) return;
        // An empty frame is neither sent nor counted, but still frees the maker.
        if (!frame.empty()) {
            frame_ = std::move(frame);
            writing_ = true;
        }
        // Cleared under the same lock that set writing_, so WaitIdle never sees a frame in neither
        // state.
        making_ = false;
        changed_.notify_all();
    }
}

void FrameWriter::Write() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return writing_ || stop_; });
        // Tests writing_, not stop_, so a frame handed over before the stop is still sent.
        if (!writing_) return;
        const std::string frame = std::move(frame_);
        left_ = frame.size();
        lock.unlock();
        // The whole frame, one write after another as the terminal takes
        // them; given up only when the terminal is gone (or takes nothing
        // for a long while).
        size_t done = 0;
        // Counts polls of 100 ms that time out in a row. Progress resets it, so a slow terminal is
        // not given up.
        int idle = 0;
        while (done < frame.size()) {
            const ssize_t n = ::write(fd_, frame.data() + done, frame.size() - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
                left_ = frame.size() - done;
                idle = 0;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, 100) == 0 && ++idle >= 100) break;   // ten seconds
        }
        lock.lock();
        left_ = 0;
        writing_ = false;
        // A frame cut short is not counted, yet writing_ is cleared so the next can follow.
        if (done == frame.size()) ++finished_;
        changed_.notify_all();
        if (stop_) return;
    }
}

// ---- standard output and error held aside ---------------------------------------

void HeldOutput::Hold() {
    // Text buffered earlier must leave before the switch, or it would be held too.
    std::fflush(stdout);
    std::fflush(stderr);
    held_ = ::memfd_create("terminal-held-output", MFD_CLOEXEC);
    if (held_ < 0) return;
    // Asks for a number of 3 or more, so the copy never lands on a standard descriptor that
    // happens to be closed.
    savedStdout_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (savedStdout_ >= 0) ::dup2(held_, STDOUT_FILENO);
    // Errors sent to a file or pipe keep going there.
    if (::isatty(STDERR_FILENO) != 0) {
        savedStderr_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (savedStderr_ >= 0) ::dup2(held_, STDERR_FILENO);
    }
}

void HeldOutput::Show() {
    if (held_ < 0) return;
    // Flushed while both still point at the memory file, so buffered text joins the rest in order.
    std::fflush(stdout);
    std::fflush(stderr);
    if (savedStdout_ >= 0) ::dup2(savedStdout_, STDOUT_FILENO);
    if (savedStderr_ >= 0) ::dup2(savedStderr_, STDERR_FILENO);
    const off_t size = ::lseek(held_, 0, SEEK_END);
    std::vector<char> text(size > 0 ? static_cast<size_t>(size) : 0);
    if (!text.empty() && ::pread(held_, text.data(), text.size(), 0) == size) {
        // Both streams share one file, so all of it goes to one place.
        const int to = savedStdout_ >= 0 ? STDOUT_FILENO : STDERR_FILENO;
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(to, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
    }
    // With held_ back at -1, a second Show does nothing.
    for (int* fd : {&held_, &savedStdout_, &savedStderr_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

} // namespace pc
