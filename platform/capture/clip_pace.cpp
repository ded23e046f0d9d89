// When a clip's frames fall (clip.h): real time for a display that paces,
// else as if paced.

#include <chrono>

#include "platform/capture/clip_pace.h"

namespace pc {
namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
constexpr int kDefaultClipFps = 35;
// A window shows a keyboard-poll program's 480 polls in three seconds.
constexpr int64_t kPollsPaced = 480;
constexpr int64_t kPollSeconds = 3;

} // namespace

ClipPace::ClipPace(bool realTime, int fps, bool keyboardPoll, const RunClock* clock)
    : realTime_(realTime), clock_(clock != nullptr ? clock : &SteadyTime()) {
    if (keyboardPoll) {
        numerator_ = kPollSeconds * kNsPerSecond;
        denominator_ = kPollsPaced;
    } else {
        numerator_ = kNsPerSecond;
        denominator_ = fps > 0 ? fps : kDefaultClipFps;
    }
    interval_ = numerator_ / denominator_;
}

int64_t ClipPace::At(uint32_t boundary) const {
    if (realTime_)
        return std::chrono::duration_cast<std::chrono::nanoseconds>(clock_->Now().time_since_epoch()).count();
    return static_cast<int64_t>(boundary) * numerator_ / denominator_;
}

} // namespace pc
