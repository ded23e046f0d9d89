// Ending a headless run by a signal: SIGINT, SIGTERM and SIGHUP end it as
// the machine's own shut-down does (screenshot, recording complete, status
// 128 + the signal), SIGQUIT completes the recording and then takes its own
// action, and after SIGKILL the recording's target is untouched while its
// temporary file holds every frame that ended.  A key script that the
// recording names is kept whole by any abnormal end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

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

// Waits until the file is there (a step the probe reached).
bool Reached(const std::string& sign) {
    for (int i = 0; i < 6000; ++i) {
        if (test_support::FileExists(sign)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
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
// a key script recorded over is kept whole; a clip that has no frame yet
// makes no file.  (Ending at once, by the second
// signal, shows in the line the grace time would have written; the grace
// time is waited for at least, and no upper bound is put on how long the
// machine takes to end.)
TEST(PlatformSignals, ARunBlockedOutsideTheMachineStillEndsWithItsOutputs) {
    struct Case {
        const char* what;
        std::vector<int> signals;
        bool overScript;
        int endedBy;
        double atLeast;   // seconds from the first signal to the end
        std::string err;
        int frames = 6;   // passed before it blocks
    };
    const std::string grace = "platform_probe: no frame boundary within 3 seconds of the signal; ending at once\n";
    const Case cases[] = {
        {"one signal: the grace time", {SIGINT}, false, SIGINT, sigtest::kGrace - 0.5, grace},
        {"the same signal again: still the grace time", {SIGHUP, SIGHUP}, false, SIGHUP, sigtest::kGrace - 0.5, grace},
        {"another signal: at once", {SIGINT, SIGTERM}, false, SIGTERM, 0, ""},
        {"another signal, recording over the script", {SIGHUP, SIGINT}, true, SIGINT, 0, ""},
        {"no frame yet: an empty recording (a whole one), no clip", {SIGINT, SIGTERM}, false, SIGTERM, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ASSERT_TRUE(dir.ok());
        const std::string script = "0 1E\n1 9E\n2 1F\n3 9F\n";
        WriteFile(dir.File("run.keys"), script);
        WriteFile(dir.File("rec.keys"), "before\n");
        const std::string record = c.overScript ? dir.File("run.keys") : dir.File("rec.keys");
        test_support::Child run({PLATFORM_PROBE, "mode13", "dac", "pattern",
                                 "slowmoving:" + std::to_string(c.frames), "touch:" + dir.File("asleep"),
                                 "sleep:60000"},
                                {{{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", dir.File("run.keys")},
                                  {"MAZEWALK_RECORD", record}, {"MAZEWALK_MOVIE", dir.File("clip.gif")}},
                                 {}},
                                dir.path());
        ASSERT_TRUE(Streaming(record, c.frames > 0 ? 4 : 0)) << run.Err();
        if (c.frames > 0) {
            ASSERT_TRUE(Streaming(dir.File("clip.gif"), 0));   // a clip begins at its first frame
        }
        ASSERT_TRUE(Reached(dir.File("asleep"))) << run.Err();   // past its last boundary
        const auto start = std::chrono::steady_clock::now();
        for (int signal : c.signals) {
            ASSERT_EQ(::kill(run.pid(), signal), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(run.Wait(30), -1) << "ended by the signal itself";
        const double seconds = Since(start);
        EXPECT_GE(seconds, c.atLeast);
        EXPECT_EQ(run.Err(), c.err);
        EXPECT_TRUE(sigtest::Temporaries(record).empty());
        EXPECT_TRUE(sigtest::Temporaries(dir.File("clip.gif")).empty());
        if (c.frames == 0) {
            EXPECT_EQ(ReadFile(record), "");
            EXPECT_FALSE(test_support::FileExists(dir.File("clip.gif"))) << "a clip of no frame was made";
            continue;
        }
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

namespace {

// A run whose standard output is a pipe that is full and never read (a
// terminal whose reader stopped: a stalled ssh session), standard error the
// same pipe or a file.  Returns its wait status, or -1 when it had to be
// killed after `limit` seconds.
int StalledRun(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& errFile, double limit, double* seconds,
               const std::function<void(pid_t)>& after) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    ::fcntl(pipeFds[1], F_SETFL, O_NONBLOCK);
    const std::string fill(4096, 'x');
    while (::write(pipeFds[1], fill.data(), fill.size()) > 0) {
    }
    ::fcntl(pipeFds[1], F_SETFL, 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        if (errFile.empty()) {
            ::dup2(pipeFds[1], 2);
        } else {
            const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 2);
        }
        ::close(pipeFds[0]);
        std::vector<char*> args, vars;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
        vars.push_back(nullptr);
        ::execve(args[0], args.data(), vars.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    after(pid);
    const auto start = std::chrono::steady_clock::now();
    int status = -1;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Since(start) > limit) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    *seconds = Since(start);
    ::close(pipeFds[0]);
    return status;
}

// A terminal that does not drain never holds the end up past the grace
// time: blocked in the program's report before the machine could act, or
// in the shut-down's flush of standard output after it did.  The recording
// and the clip are complete under their own names either way.  (The run
// ends by the signal itself; only a hung run reaches the 30 seconds.)
TEST(PlatformSignals, AStalledTerminalEndsWithinTheGraceTime) {
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        bool errToFile;
        std::string err;   // what standard error got, when it is a file
    };
    const Case cases[] = {
        {"the report blocked, standard error stalled too",
         {"mode13", "dac", "pattern", "slowmoving:6", "touch:@/flooding", "flood"}, false, ""},
        {"the shut-down's flush blocked",
         {"mode13", "dac", "pattern", "partial:the report", "slowmoving:20000"}, true,
         "platform_probe: not shut down within 3 seconds of the signal; ending at once\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ASSERT_TRUE(dir.ok());
        WriteFile(dir.File("run.keys"), "0 1E\n1 9E\n2 1F\n3 9F\n");
        std::vector<std::string> argv{PLATFORM_PROBE};
        for (const std::string& step : c.steps)
            argv.push_back(step.rfind("touch:@", 0) == 0 ? "touch:" + dir.path() + step.substr(7) : step);
        const bool signs = std::any_of(c.steps.begin(), c.steps.end(),
                                       [](const std::string& step) { return step.rfind("touch:", 0) == 0; });
        const std::vector<std::string> env{
            "PATH=/usr/bin:/bin", "HOME=" + dir.path(), "MAZEWALK_VIDEO=headless",
            "MAZEWALK_KEYS=" + dir.File("run.keys"), "MAZEWALK_RECORD=" + dir.File("rec.keys"),
            "MAZEWALK_MOVIE=" + dir.File("clip.gif")};
        const std::string err = c.errToFile ? dir.File("err.txt") : "";
        double seconds = 0;
        const int status = StalledRun(argv, env, err, 30, &seconds, [&](pid_t pid) {
            ASSERT_TRUE(Streaming(dir.File("rec.keys"), 4));
            // Past its last boundary (into the report), when it says so.
            if (signs) {
                ASSERT_TRUE(Reached(dir.File("flooding")));
            }
            ::kill(pid, SIGTERM);
        });
        ASSERT_NE(status, -1) << "still running after 30 seconds";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        if (c.errToFile) {
            EXPECT_EQ(ReadFile(err), c.err);
        }
        EXPECT_TRUE(sigtest::Temporaries(dir.File("rec.keys")).empty());
        EXPECT_TRUE(sigtest::Temporaries(dir.File("clip.gif")).empty());
        EXPECT_EQ(Frames(dir.File("rec.keys")), (std::vector<std::string>{"0 1E", "1 9E", "2 1F", "3 9F"}));
        test_support::GifMovie movie;
        std::string why;
        ASSERT_TRUE(test_support::ReadGif(dir.File("clip.gif"), &movie, &why)) << why;
        EXPECT_GE(movie.frames.size(), 4u);
    }
}

// Closing a terminal sends SIGHUP twice at once (the shell forwards one,
// the kernel sends one): the run ends as for one, status 129, with every
// output complete.  A SIGHUP ignored at start (nohup) stays ignored: the
// SIGTERM after it ends the run, status 143.
TEST(PlatformSignals, RepeatsAndIgnoredSignalsChangeNothing) {
    struct Case {
        const char* what;
        const char* prefix;   // of the shell command that starts the probe
        std::vector<int> signals;
        int status;
    };
    const Case cases[] = {
        {"SIGHUP twice at once", "", {SIGHUP, SIGHUP}, 129},
        {"SIGHUP ignored at start, then SIGTERM", "trap '' HUP; ", {SIGHUP, SIGTERM}, 143},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ASSERT_TRUE(dir.ok());
        WriteFile(dir.File("run.keys"), sigtest::Script());
        const std::string command = std::string(c.prefix) + "exec '" PLATFORM_PROBE "' mode13 dac pattern slowmoving:20000";
        test_support::Child run({"/bin/sh", "-c", command},
                                {{{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", dir.File("run.keys")},
                                  {"MAZEWALK_RECORD", dir.File("rec.keys")},
                                  {"MAZEWALK_MOVIE", dir.File("clip.gif")},
                                  {"MAZEWALK_SCREENSHOT", dir.File("shot.png")}},
                                 {}},
                                dir.path());
        ASSERT_TRUE(Streaming(dir.File("rec.keys"), 20)) << run.Err();
        for (size_t i = 0; i < c.signals.size(); ++i) {
            if (i > 0 && c.signals[i] != c.signals[i - 1])
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ASSERT_EQ(::kill(run.pid(), c.signals[i]), 0);
        }
        EXPECT_EQ(run.Wait(30), c.status) << run.Err();
        EXPECT_TRUE(sigtest::Temporaries(dir.File("rec.keys")).empty());
        EXPECT_TRUE(sigtest::Temporaries(dir.File("clip.gif")).empty());
        const std::vector<std::string> frames = Frames(dir.File("rec.keys"));
        const std::vector<std::string> all = sigtest::ByteEvents(sigtest::Script());
        EXPECT_GE(frames.size(), 10u);   // of the 20 lines seen, some are ticks lines
        ASSERT_LE(frames.size(), all.size());
        EXPECT_TRUE(std::equal(frames.begin(), frames.end(), all.begin()));
        test_support::GifMovie movie;
        std::string why;
        EXPECT_TRUE(test_support::ReadGif(dir.File("clip.gif"), &movie, &why)) << why;
        // The machine's own shut-down: the screenshot too.
        test_support::IndexedPng png;
        EXPECT_TRUE(test_support::ReadIndexedPng(dir.File("shot.png"), &png, &why)) << why;
    }
}

} // namespace
