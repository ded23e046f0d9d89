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

namespace {

// A program that reaches no boundary, clock read or vector access after the
// signal (blocked outside the machine) is ended by the signal itself after
// the grace time, with one line; a second signal ends it at once.  Either
// way the target is untouched and the temporary file keeps the frames.
TEST(PlatformSignals, ARunBlockedOutsideTheMachineStillEnds) {
    struct Case {
        const char* what;
        int signals;
        double atLeast, atMost;   // seconds from the first signal to the end
        std::string err;
    };
    const Case cases[] = {
        {"one signal: the grace time", 1, sigtest::kGrace - 0.5, sigtest::kGrace + 10,
         "platform_probe: no frame boundary within 3 seconds of the signal; ending at once\n"},
        {"a second signal: at once", 2, 0, sigtest::kGrace - 0.5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::ScratchDir dir;
        ASSERT_TRUE(dir.ok());
        test_support::WriteFile(dir.File("run.keys"), "0 1E\n1 9E\n");
        test_support::WriteFile(dir.File("rec.keys"), "before\n");
        test_support::Child run({PLATFORM_PROBE, "kbdlog", "frames:2", "say:blocked", "sleep:60000"},
                                {{{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", dir.File("run.keys")},
                                  {"MAZEWALK_RECORD", dir.File("rec.keys")}},
                                 {}},
                                dir.path());
        std::vector<std::string> temporaries;
        for (int i = 0; i < 2000 && temporaries.empty(); ++i) {
            temporaries = sigtest::Temporaries(dir.File("rec.keys"));
            if (temporaries.empty() || sigtest::Lines(test_support::ReadFile(temporaries[0])) < 2) {
                temporaries.clear();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        ASSERT_EQ(temporaries.size(), 1u);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));   // into its sleep
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < c.signals; ++i) {
            ASSERT_EQ(::kill(run.pid(), SIGINT), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(run.Wait(30), -1) << "ended by the signal itself";
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(seconds, c.atLeast);
        EXPECT_LE(seconds, c.atMost);
        EXPECT_EQ(run.Err(), c.err);
        EXPECT_EQ(test_support::ReadFile(dir.File("rec.keys")), "before\n");
        EXPECT_EQ(sigtest::ByteEvents(test_support::ReadFile(temporaries[0])),
                  (std::vector<std::string>{"0 1E", "1 9E"}));
    }
}

} // namespace
