// The timer's tick source: see tick_source.h.

#include "platform/run/tick_source.h"

namespace pc {
namespace {

// The PC's timer rate, as the programs' clock.h states it: 18.2 ticks a
// second, 182 in 10^10 ns.
constexpr double kTicksPerSecond = 18.2;

} // namespace

void TickSource::Start(Mode mode, const RunClock& clock) {
    mode_ = mode;
    clock_ = &clock;
    raised = 0;
    base_ = 0;
    start_ = clock_->Now();
}

void TickSource::Switch(Mode mode) {
    mode_ = mode;
    base_ = raised;
    start_ = clock_->Now();
}

int64_t TickSource::Due() const {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(clock_->Now() - start_).count();
    // ticks = ns * 182 / 10^10, truncated (the product
    // stays within 64 bits for runs of over a year).
    return base_ + static_cast<int64_t>(ns) * 182 / 10000000000LL;
}

int32_t TickSource::Clock() const {
    return static_cast<int32_t>(mode_ == Mode::kRealTime ? Due() : raised);
}

double TickSource::Fine() const {
    if (mode_ == Mode::kScripted) return static_cast<double>(raised);
    const auto elapsed = clock_->Now() - start_;
    return static_cast<double>(base_) + std::chrono::duration<double>(elapsed).count() * kTicksPerSecond;
}

} // namespace pc
