// The terminal's output: a writer thread that sends one frame at a time,
// whole, to the terminal's non-blocking descriptor while the program goes
// on (its bytes drain during the pacer's wait, not only at frame
// boundaries).  The display hands over a frame only when the one before is
// finished, so a terminal that falls behind misses the frames it never
// began, never a part of one, and the next frame it gets is the newest
// screen.  Writes of the display's own (taking and giving back the
// terminal) happen only between frames.
//
// Also here: standard output and error held aside while the terminal is
// taken, and shown on the normal screen when it is given back.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace pc {

class FrameWriter {
public:
    using Clock = std::chrono::steady_clock;

    FrameWriter() = default;
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // The descriptor to write to (non-blocking); starts the thread.
    void Start(int fd);

    // True when no frame is on its way.
    bool Idle();
    // Hands over a frame; only when Idle().
    void Send(std::string frame);
    // Waits at most `limit` for the frame on its way; true when none is.
    bool WaitIdle(Clock::duration limit);
    // Writes `bytes` now from the calling thread, waiting at most `limit`
    // for the terminal; only when Idle().
    bool WriteNow(const std::string& bytes, Clock::duration limit);

    // Frames finished so far.
    uint64_t finished();

private:
    void Run();

    int fd_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::string frame_;        // on its way
    bool busy_ = false, stop_ = false;
    uint64_t finished_ = 0;
};

// Writes all of `bytes` to `fd` (non-blocking), waiting for the terminal
// at most `limit` in all.
bool WriteWithin(int fd, const char* bytes, size_t size, FrameWriter::Clock::duration limit);

// Standard output and error (when they are the terminal) held in memory
// while the terminal is taken.
class HeldOutput {
public:
    void Hold();
    void Show();   // back on the terminal, and what was written meanwhile shown
private:
    int held_ = -1, savedStdout_ = -1, savedStderr_ = -1;
};

} // namespace pc
