// Ending a window run by a signal (on the X server of the window tests):
// SIGINT, SIGTERM and SIGHUP end it as the machine's own shut-down does,
// with the window released, the screenshot and the recording written and
// status 128 + the signal; a key script the recording names is kept whole.

#include <gtest/gtest.h>

#include "tests/signal_support.h"
#include "tests/window_support.h"

namespace {

TEST(WindowSignals, WindowRunsEndByASignalWithNothingLost) {
    if (!wintest::HaveDisplay()) GTEST_SKIP() << "no X display (these tests run under xvfb-run)";
    const sigtest::Case cases[] = {
        {"window", SIGINT, false}, {"window", SIGTERM, false}, {"window", SIGHUP, false},
        {"window", SIGINT, true},  {"window", SIGTERM, true},  {"window", SIGHUP, true},
    };
    for (const sigtest::Case& c : cases) sigtest::Check(PLATFORM_PROBE, c);
}

} // namespace
