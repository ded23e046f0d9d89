// The terminal's output; see terminal_output.h.

#include "platform/display/terminal/terminal_output.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/display/terminal/terminal_sequences.h"

namespace pc {

// Gets bytes to a non-blocking descriptor, and holds the process's own output back in a memory
// file meanwhile. Send hands a function to the thread in Make, which runs it and passes the
// resulting frame to the thread in Write. making_ and writing_ mark those two stages; both threads
// and the callers share one mutex and one condition variable. Start comes first, since without its
// threads Send makes and writes the frame itself. WriteWithin is the direct path, a write loop
// with a deadline.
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
        // The cast drops the fraction, so a millisecond is added for the poll: with 0.4 ms left it
        // would otherwise be given 0 and the loop would spin until the deadline.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
        ::poll(&p, 1, static_cast<int>(ms) + 1);
    }
    return true;
}

// Gives frames on their way two seconds, then sets stop_ under the mutex so that neither thread
// can miss it between testing and waiting. wake_ is closed only after the joins, because the
// writer polls it until it ends.
FrameWriter::~FrameWriter() {
    if (!maker_.joinable()) return;
    WaitIdle(std::chrono::seconds(2));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    Wake();
    maker_.join();
    writer_.join();
    if (wake_ >= 0) ::close(wake_);
}

void FrameWriter::Wake() {
    if (wake_ < 0) return;
    const uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) < 0) {
        // Already woken: the count is not read until the writer wakes.
    }
}

void FrameWriter::Start(int fd) {
    if (maker_.joinable()) return;
    fd_ = fd;
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The threads take no signals: their handlers run on the program's.
    sigset_t all, old;
    sigfillset(&all);
    // A new thread inherits the mask of the thread that creates it, so signals are blocked just
    // around the two constructions and the caller's mask is put back after.
    pthread_sigmask(SIG_SETMASK, &all, &old);
    maker_ = std::thread([this] { Make(); });
    writer_ = std::thread([this] { Write(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

bool FrameWriter::Idle() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The writer updates left_ without holding the mutex, which is why it is atomic.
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
        // Set here and not by the maker, so that Idle and WaitIdle count the frame from the moment
        // it is handed over.
        making_ = true;
    }
    changed_.notify_all();
}

bool FrameWriter::WaitIdle(Clock::duration limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return !making_ && !writing_; });
}

std::string FrameWriter::FinishOrAbandon(Clock::duration limit) {
    if (!maker_.joinable()) return {};
    std::unique_lock<std::mutex> lock(mutex_);
    if (changed_.wait_for(lock, limit, [this] { return !making_ && !writing_; })) return {};
    abandon_ = true;
    changed_.notify_all();
    // The writer may be in poll, where the condition variable does not reach it; the eventfd does.
    Wake();
    // The writer stops at once; the maker once its frame is made (work on
    // this machine alone, not a wait on the terminal).
    changed_.wait(lock, [this] { return !making_ && !writing_; });
    // Cleared only after both stages are idle: the maker tests it after making its frame, the
    // writer before each write. Left set, it would drop the next frames too.
    abandon_ = false;
    std::string end = EndOfCutFrame(cutFrame_, cutAt_);
    cutFrame_.clear();
    cutAt_ = 0;
    return end;
}

bool FrameWriter::WriteNow(const std::string& bytes, Clock::duration limit) {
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
        // A moved-from std::function is in an unspecified state, so it is emptied explicitly for
        // the wait above to test.
        make_ = nullptr;
        lock.unlock();
        std::string frame = make();
        lock.lock();
        // Sent once the frame before is finished.
        changed_.wait(lock, [this] { return !writing_ || stop_; });
        if (stop_) return;
        // An empty frame, or one made while abandon_ is set, goes no further and is not counted as
        // finished.
        if (!frame.empty() && !abandon_) {
            frame_ = std::move(frame);
            writing_ = true;
        }
        // Changed under the same lock as writing_ above, so that a waiter never finds both false
        // while a frame passes from one thread to the other.
        making_ = false;
        changed_.notify_all();
    }
}

void FrameWriter::Write() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return writing_ || stop_; });
        // Reached with writing_ false only on stop. A frame handed over before the stop is still
        // taken, and given up by the test ahead of its first write.
        if (!writing_) return;
        std::string frame = std::move(frame_);
        left_ = frame.size();
        lock.unlock();
        // The whole frame, one write after another as the terminal takes
        // them; given up when the display gives the terminal back (or the
        // terminal is gone, or takes nothing for a long while).
        size_t done = 0;
        int idle = 0;
        bool abandoned = false;
        while (done < frame.size()) {
            lock.lock();
            abandoned = abandon_ || stop_;
            lock.unlock();
            if (abandoned) break;
            const ssize_t n = ::write(fd_, frame.data() + done, frame.size() - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
                left_ = frame.size() - done;
                idle = 0;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
            pollfd p[2] = {{fd_, POLLOUT, 0}, {wake_, POLLIN, 0}};
            // Without an eventfd only the terminal is polled, and the 100 ms timeout bounds how
            // late abandon_ or stop_ is noticed; p[1].revents then keeps its initial 0.
            const int ready = ::poll(p, wake_ >= 0 ? 2 : 1, 100);
            if ((p[1].revents & POLLIN) != 0) {
                uint64_t count = 0;
                // Reading resets the eventfd's counter; otherwise it would stay readable and each
                // later poll would return at once.
                if (::read(wake_, &count, sizeof count) < 0) {
                    // Taken by an earlier wake.
                }
            }
            if (ready == 0 && ++idle >= 100) break;   // ten seconds
        }
        lock.lock();
        left_ = 0;
        writing_ = false;
        if (done == frame.size()) {
            ++finished_;
        } else if (abandoned) {
            // Kept for FinishOrAbandon, which waits for writing_ to clear: of a 1000-byte frame
            // stopped after 600, cutAt_ is 600.
            cutFrame_ = std::move(frame);
            cutAt_ = done;
        }
        changed_.notify_all();
        if (stop_) return;
    }
}

// ---- standard output and error held aside ---------------------------------------

void HeldOutput::Hold() {
    // Text already buffered belongs to the old descriptors; flushed later, it would land in the
    // memory file.
    std::fflush(stdout);
    std::fflush(stderr);
    held_ = ::memfd_create("terminal-held-output", MFD_CLOEXEC);
    if (held_ < 0) return;
    // The copy gets the lowest free number from 3 up, so it cannot occupy a standard descriptor
    // that happens to be closed. Without a copy nothing is redirected, as it could not be put
    // back.
    savedStdout_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (savedStdout_ >= 0) ::dup2(held_, STDOUT_FILENO);
    // Standard error sent to a file or pipe does not disturb the screen and keeps going there.
    if (::isatty(STDERR_FILENO) != 0) {
        savedStderr_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (savedStderr_ >= 0) ::dup2(held_, STDERR_FILENO);
    }
}

void HeldOutput::Show() {
    if (held_ < 0) return;
    // Flushed while still redirected, so that buffered text joins the rest in the memory file in
    // its order.
    std::fflush(stdout);
    std::fflush(stderr);
    if (savedStdout_ >= 0) ::dup2(savedStdout_, STDOUT_FILENO);
    if (savedStderr_ >= 0) ::dup2(savedStderr_, STDERR_FILENO);
    const off_t size = ::lseek(held_, 0, SEEK_END);
    std::vector<char> text(size > 0 ? static_cast<size_t>(size) : 0);
    if (!text.empty() && ::pread(held_, text.data(), text.size(), 0) == size) {
        const int to = savedStdout_ >= 0 ? STDOUT_FILENO : STDERR_FILENO;
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(to, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
    }
    // Back to -1, so that a second Show returns at its first test.
    for (int* fd : {&held_, &savedStdout_, &savedStderr_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

} // namespace pc
