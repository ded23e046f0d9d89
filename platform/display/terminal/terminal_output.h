// The terminal's output: a thread that makes one frame at a time (the
// display's conversion of a screen it copied at a frame boundary) and
// another that sends each made frame, whole, to the terminal's non-blocking
// descriptor, while the program goes on: neither the conversion nor the
// terminal's pace holds up the program's frames, the next frame is made
// while the last is sent, and the bytes drain during the pacer's wait, not
// only at frame boundaries.  A made frame is sent only once the one before
// is finished, and the display hands over a frame only when the maker is
// free, so a terminal that falls behind misses the frames that were never
// begun, never a part of one, and the next frame it gets is of the newest
// screen.  Writes of the display's own (taking and giving back the
// terminal) happen only between frames: the frame on its way is finished,
// or, when the terminal does not take it in time, abandoned where the
// terminal is between sequences (terminal_sequences.h), and what ends it
// there is written before anything else.
//
// Also here: standard output and error held aside while the terminal is
// taken, and shown on the normal screen when it is given back.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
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

    // True when a frame may be handed over: none is being made (or made and
    // waiting for the one before to be sent), and what is left to send of
    // the one before is no more than kOverlapBytes.
    bool Idle();

    // A frame is made while the last is sent when this little of it is left:
    // over a fast terminal the conversion then overlaps the writing; over a
    // slow link the next frame waits to be made from a newer screen rather
    // than wait, made, for the link.
    static constexpr size_t kOverlapBytes = 4 * 1024;
    // Hands over a frame to make (`make` runs on the maker's thread and
    // returns its bytes) and send; only when Idle().
    void Send(std::function<std::string()> make);
    // Waits at most `limit` for the frames on their way to be made and
    // sent; true when none is left.
    bool WaitIdle(Clock::duration limit);
    // Lets the frame on its way finish within `limit`; past that, the frame
    // being made is dropped and the one being sent stopped where the
    // terminal took it.  Returns, for the caller to write first, the bytes
    // that end the stopped frame at a sequence boundary (empty when it
    // finished).  The writer is idle on return and takes frames again.
    std::string FinishOrAbandon(Clock::duration limit);
    // Writes `bytes` now from the calling thread, waiting at most `limit`
    // for the terminal; only while the writer is idle.
    bool WriteNow(const std::string& bytes, Clock::duration limit);

    // Frames finished so far.
    uint64_t finished();

private:
    void Make();
    void Write();

    void Wake();

    int fd_ = -1;
    int wake_ = -1;                       // an eventfd that ends the writer's wait for the terminal
    std::thread maker_, writer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<std::string()> make_;   // the frame to make
    std::string frame_;                   // the frame to send
    bool making_ = false, writing_ = false, stop_ = false;
    bool abandon_ = false;                // the frames on their way are given up
    std::string cutFrame_;                // the frame given up while sent, and
    size_t cutAt_ = 0;                    // how much of it the terminal took
    std::atomic<size_t> left_{0};         // bytes of the frame being sent not yet taken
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
