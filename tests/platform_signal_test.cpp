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

using test_support::ReadFile;
using test_support::ScratchDir;
using test_support::WriteFile;

// The frames of a recording that has been completed.
std::vector<std::string> Frames(const std::string& path) { return sigtest::ByteEvents(ReadFile(path)); }

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Waits until the temporary file of `target` holds `lines` lines.
bool Streaming(const std::string& target, size_t lines) {
    for (int i = 0; i < 4000; ++i) {
        const std::vector<std::string> found = sigtest::Temporaries(target);
        if (found.size() == 1 && sigtest::Lines(ReadFile(found[0])) >= lines) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A program that reaches no boundary, clock read or vector access after the
// signal (blocked outside the machine) is ended by the signal itself after
// the grace time, with one line, and a repeat of the signal changes
// nothing; another ending signal ends it at once.  Either way the recording
// and the clip hold every frame streamed before, under their own names, and
// a key script recorded over is kept whole.
TEST(PlatformSignals, ARunBlockedOutsideTheMachineStillEndsWithItsOutputs) {
    struct Case {
        const char* what;
        std::vector<int> signals;
        bool overScript;
        int endedBy;
        double atLeast, atMost;   // seconds from the first signal to the end
        std::string err;
    };
    const std::string grace = "platform_probe: no frame boundary within 3 seconds of the signal; ending at once\n";
    const Case cases[] = {
        {"one signal: the grace time", {SIGINT}, false, SIGINT, sigtest::kGrace - 0.5, sigtest::kGrace + 10, grace},
        {"the same signal again: still the grace time", {SIGHUP, SIGHUP}, false, SIGHUP, sigtest::kGrace - 0.5,
         sigtest::kGrace + 10, grace},
        {"another signal: at once", {SIGINT, SIGTERM}, false, SIGTERM, 0, sigtest::kGrace - 0.5, ""},
        {"another signal, recording over the script", {SIGHUP, SIGINT}, true, SIGINT, 0, sigtest::kGrace - 0.5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ASSERT_TRUE(dir.ok());
        const std::string script = "0 1E\n1 9E\n2 1F\n3 9F\n";
        WriteFile(dir.File("run.keys"), script);
        WriteFile(dir.File("rec.keys"), "before\n");
        const std::string record = c.overScript ? dir.File("run.keys") : dir.File("rec.keys");
        test_support::Child run({PLATFORM_PROBE, "mode13", "dac", "pattern", "slowmoving:6", "sleep:60000"},
                                {{{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", dir.File("run.keys")},
                                  {"MAZEWALK_RECORD", record}, {"MAZEWALK_MOVIE", dir.File("clip.gif")}},
                                 {}},
                                dir.path());
        ASSERT_TRUE(Streaming(record, 4)) << run.Err();
        ASSERT_TRUE(Streaming(dir.File("clip.gif"), 0));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));   // into its sleep
        const auto start = std::chrono::steady_clock::now();
        for (int signal : c.signals) {
            ASSERT_EQ(::kill(run.pid(), signal), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(run.Wait(30), -1) << "ended by the signal itself";
        const double seconds = Since(start);
        EXPECT_GE(seconds, c.atLeast);
        EXPECT_LE(seconds, c.atMost);
        EXPECT_EQ(run.Err(), c.err);
        EXPECT_TRUE(sigtest::Temporaries(record).empty());
        EXPECT_TRUE(sigtest::Temporaries(dir.File("clip.gif")).empty());
        if (c.overScript) {
            EXPECT_EQ(ReadFile(record), script);
        } else {
            EXPECT_EQ(Frames(record), (std::vector<std::string>{"0 1E", "1 9E", "2 1F", "3 9F"}));
        }
        // The frames written before the signal: the clip's last screen was
        // still held back for its length.
        test_support::GifMovie movie;
        std::string why;
        ASSERT_TRUE(test_support::ReadGif(dir.File("clip.gif"), &movie, &why)) << why;
        EXPECT_GE(movie.frames.size(), 4u);
        EXPECT_EQ(movie.width, 320);
    }
}

} // namespace
