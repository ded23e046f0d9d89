// Ctrl+Z and fg in a shell with job control (bash in a tmux window of the
// test's own): the stop gives the terminal back (the normal screen, the
// cursor shown, the shell's prompt there), fg takes it again with the whole
// picture drawn afresh, and the run goes on: it walks, Esc ends it with
// status 0 and the terminal restored, and its recording holds the keys of
// both halves.  A continue that follows a stop undoes it.  With SIGTSTP
// ignored Ctrl+Z does nothing at all; and keys typed while the terminal is
// being given back stay out of the shell.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "tests/terminal_tmux.h"

namespace {

using namespace tmux_run;

class SuspendInTmux : public MazewalkInTmux {
protected:
    // bash at its prompt in the tmux window, in the test's folder.
    void StartShell() {
        const std::string shell = "cd " + Quote(dir.path()) + " && PS1='$ ' exec bash --norc --noprofile -i";
        ASSERT_EQ(Tmux("new-session -d -x " + std::to_string(kCols) + " -y " + std::to_string(kRows) +
                       " -s walk " + Quote(shell)).status, 0);
        ASSERT_TRUE(WaitFor("$ ", 10)) << Capture(false);
    }
    bool WaitFor(const std::string& text, double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            if (Capture(false).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    void Walk(int presses) {
        for (int i = 0; i < presses; ++i) {
            Keys("Up");
            std::this_thread::sleep_for(std::chrono::milliseconds(35));
        }
    }
};

TEST_F(SuspendInTmux, CtrlZGivesTheTerminalBackAndFgTakesItAgain) {
    if (Shell("command -v bash >/dev/null").status != 0) GTEST_SKIP() << "no bash";
    StartShell();
    Keys(Quote("COLORTERM=truecolor MAZEWALK_VIDEO=terminal MAZEWALK_TERMINAL=symbols "
               "MAZEWALK_RECORD=run.keys " + Quote(kMazewalk)) + " Enter");
    ASSERT_TRUE(WaitForPicture(20)) << Capture(false);
    Walk(10);

    Keys("C-z");
    ASSERT_TRUE(WaitFor("Stopped", 10)) << Capture(false);
    EXPECT_EQ(Display("#{alternate_on}"), "0");
    EXPECT_EQ(Display("#{cursor_flag}"), "1");
    // The shell has the terminal: what it is typed reaches it.
    Keys("'echo still-' 'here' Enter");
    EXPECT_TRUE(WaitFor("still-here", 10)) << Capture(false);

    Keys("'fg' Enter");
    ASSERT_TRUE(WaitForPicture(20)) << Capture(false);
    // The whole picture, not only what changed after the stop.
    pc::CellPlace place;
    for (int i = 0; i < 50 && !(place == pc::PlaceInCells(kCols, kRows, 0, 0)); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        place = PictureBounds(capture::Parse(Capture(true), kCols, kRows));
    }
    EXPECT_EQ(place, pc::PlaceInCells(kCols, kRows, 0, 0));
    const size_t before = ReadFile(dir.File("run.keys")).size();
    Walk(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keys("Escape");
    ASSERT_TRUE(WaitFor("Frames:", 20)) << Capture(false);
    Keys("'echo EXIT=$?' Enter");
    ASSERT_TRUE(WaitFor("EXIT=", 20)) << Capture(false);
    const std::string text = Capture(false);
    EXPECT_NE(text.find("EXIT=0"), std::string::npos) << text;
    EXPECT_NE(text.find("Frames:"), std::string::npos) << text;
    EXPECT_EQ(Display("#{alternate_on}"), "0");
    EXPECT_EQ(Display("#{cursor_flag}"), "1");

    // The keys after fg are in the recording, and it replays.
    const std::string recording = ReadFile(dir.File("run.keys"));
    EXPECT_NE(recording.find("E0 48", before), std::string::npos) << recording;
    const ProcessResult replay = RunProgram({kMazewalk}, Env{{{"MAZEWALK_VIDEO", "headless"},
                                                              {"MAZEWALK_KEYS", dir.File("run.keys")}}, {}},
                                            dir.path());
    EXPECT_EQ(replay.status, 0) << replay.err;
}

// A stop between two continues (kill -CONT; kill -TSTP; kill -CONT), each
// signal handled before the next comes, while the program passes no frame
// boundary: the last word is a continue, so the run goes on (as the kernel
// itself drops a stop that a continue follows), rather than stopping at its
// next frame with nobody left to continue it.  The probe waits for the
// test's word in the middle of its frames.
TEST_F(SuspendInTmux, ContinueStopContinueLeavesTheRunGoing) {
    if (Shell("command -v bash >/dev/null").status != 0) GTEST_SKIP() << "no bash";
    StartShell();
    Keys(Quote("MAZEWALK_VIDEO=terminal MAZEWALK_TERMINAL=symbols " + Quote(PLATFORM_PROBE) +
               " mode13 pattern frames:2 mkdir:asleep await:go frames:3; echo ended=$?") + " Enter");
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (!FileExists(dir.File("asleep")) && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(FileExists(dir.File("asleep"))) << Capture(false);
    // The probe: the shell's one child.
    const std::string shellPid = Display("#{pane_pid}");
    std::istringstream children(ReadFile("/proc/" + shellPid + "/task/" + shellPid + "/children"));
    pid_t probe = 0;
    ASSERT_TRUE(children >> probe) << "no child of the shell " << shellPid;
    for (const int signal : {SIGCONT, SIGTSTP, SIGCONT}) {
        ASSERT_EQ(::kill(probe, signal), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::filesystem::create_directory(dir.File("go"));
    EXPECT_TRUE(WaitFor("ended=", 30)) << Capture(false);
    const std::string text = Capture(false);
    EXPECT_NE(text.find("ended=0"), std::string::npos) << text;
    EXPECT_EQ(text.find("Stopped"), std::string::npos) << text;
}

// Started with SIGTSTP ignored (as a job that must not be stopped is):
// Ctrl+Z neither gives the terminal back nor stops the run, which walks on
// and ends with its report.
TEST_F(SuspendInTmux, WithTheStopIgnoredCtrlZDoesNothing) {
    if (Shell("command -v bash >/dev/null").status != 0) GTEST_SKIP() << "no bash";
    StartShell();
    Keys(Quote("trap '' TSTP; COLORTERM=truecolor MAZEWALK_VIDEO=terminal MAZEWALK_TERMINAL=symbols "
               "MAZEWALK_RECORD=run.keys " + Quote(kMazewalk)) + " Enter");
    ASSERT_TRUE(WaitForPicture(20)) << Capture(false);
    Keys("C-z");
    Walk(10);
    EXPECT_EQ(Display("#{alternate_on}"), "1") << "the terminal was given back";
    Keys("Escape");
    ASSERT_TRUE(WaitFor("Frames:", 20)) << "the run stopped: " << Capture(false);
    EXPECT_EQ(Capture(false).find("Stopped"), std::string::npos) << Capture(false);
    EXPECT_NE(ReadFile(dir.File("run.keys")).find("E0 48"), std::string::npos) << "the walk after Ctrl+Z";
}

// A line typed while the program gives the terminal back (the probe waits,
// past its last boundary, until the line is there, then leaves graphics
// mode) is dropped with the terminal's raw mode: the shell never runs it.
TEST_F(SuspendInTmux, KeysTypedAsTheTerminalIsGivenBackDoNotReachTheShell) {
    if (Shell("command -v bash >/dev/null").status != 0) GTEST_SKIP() << "no bash";
    StartShell();
    Keys(Quote("COLORTERM=truecolor MAZEWALK_VIDEO=terminal MAZEWALK_TERMINAL=symbols " + Quote(PLATFORM_PROBE) +
               " mode13 pattern frames:5 drop touch:waiting pending:12 text say:given-back") + " Enter");
    ASSERT_TRUE(WaitForPicture(20)) << Capture(false);
    for (int i = 0; i < 3000 && !FileExists(dir.File("waiting")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(FileExists(dir.File("waiting"))) << "the probe did not reach its wait";
    Keys("'echo lea' 'ked' Enter");   // twelve bytes
    ASSERT_TRUE(WaitFor("given-back", 20)) << Capture(false);
    Keys("'echo EXIT=$?' Enter");
    ASSERT_TRUE(WaitFor("EXIT=", 20)) << Capture(false);
    const std::string text = Capture(false);
    EXPECT_NE(text.find("EXIT=0"), std::string::npos) << text;
    EXPECT_EQ(text.find("leaked"), std::string::npos) << "the shell ran the line typed: " << text;
}

} // namespace
