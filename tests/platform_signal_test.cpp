// Ending a headless run by a signal: SIGINT, SIGTERM and SIGHUP end it as
// the machine's own shut-down does (screenshot, recording complete, status
// 128 + the signal), SIGQUIT completes the recording and then takes its own
// action, and after SIGKILL the recording's target is untouched while its
// temporary file holds every frame that ended.  A key script that the
// recording names is kept whole by any abnormal end.

#include <gtest/gtest.h>

#include "tests/signal_support.h"

namespace {

TEST(PlatformSignals, HeadlessRunsEndByASignalWithNothingLost) {
    const sigtest::Case cases[] = {
        {"headless", SIGINT, false},  {"headless", SIGTERM, false}, {"headless", SIGHUP, false},
        {"headless", SIGQUIT, false}, {"headless", SIGKILL, false}, {"headless", SIGINT, true},
        {"headless", SIGTERM, true},  {"headless", SIGHUP, true},   {"headless", SIGQUIT, true},
        {"headless", SIGKILL, true},
    };
    for (const sigtest::Case& c : cases) sigtest::Check(PLATFORM_PROBE, c);
}

} // namespace
