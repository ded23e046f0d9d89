// The terminal given back by a run whose terminal stops reading: mazewalk
// on a pseudo-terminal of the test's own, walking (the view changes every
// frame, so that frames are always on their way), while the test stops
// reading it, as a paused terminal or a stalled ssh link does:
//   - just after Esc, for five seconds: the run ends with status 0, and
//     when the terminal reads again it finds, after the frame it was
//     reading cut at a sequence boundary, the alternate screen left, the
//     cursor shown, and then the report, whole, outside any sequence;
//   - with SIGTERM: the run ends by it (status 143) within the signal
//     path's grace, the terminal's modes as they were found (not raw),
//     and the alternate screen left once it reads again;
// and F12's "screenshot saved as" line, kept while the picture has the
// terminal, comes after the terminal is given back and after the report,
// naming the numbered file the window would have written.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/terminal_pty.h"
#include "tests/test_support.h"

namespace {

using namespace test_support;
using pty_run::PtyChild;

const std::string kMazewalk = MAZEWALK_BIN_DIR "/mazewalk";

// True when `at` in `stream` falls between sequences: no control
// sequence, escape or control string begun before it is still open.
bool BetweenSequences(const std::string& stream, size_t at) {
    const size_t esc = stream.rfind('\x1b', at == 0 ? 0 : at - 1);
    if (esc == std::string::npos || esc + 1 >= at) return esc == std::string::npos;
    const char kind = stream[esc + 1];
    if (kind == '\\') {
        return true;   // a string terminator
    }
    if (kind == '[') {
        for (size_t i = esc + 2; i < at; ++i)
            if (stream[i] >= 0x40 && stream[i] <= 0x7E) return true;
        return false;
    }
    return kind != 'P' && kind != '_' && kind != ']';
}

// mazewalk on the terminal: 24-bit symbols, turning on the spot for a
// thousand frames, its folders in `dir`.
void RunMazewalk(const std::string& dir) {
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    ::setenv("XDG_PICTURES_DIR", dir.c_str(), 1);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("COLORTERM", "truecolor", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const std::string keys = dir + "/turn.keys";
    const std::string data = MAZEWALK_DATA_DIR;
    ::execl(kMazewalk.c_str(), kMazewalk.c_str(), "--video=terminal", "--terminal=symbols",
            ("--keys=" + keys).c_str(), data.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}

class TerminalEnding : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        // Left held from the start: every frame turns the view.
        WriteFile(dir.File("turn.keys"), "0 E0 4B\n");
    }

    // Reads until `frames` frames have come (each hides the cursor first).
    void ReadFrames(PtyChild& child, int frames) {
        const auto until = pty_run::Clock::now() + std::chrono::seconds(60);
        size_t seen = 0;
        while (seen < static_cast<size_t>(frames) && pty_run::Clock::now() < until && !child.Exited()) {
            child.Read(65536, 50);
            seen = 0;
            for (size_t at = 0; (at = child.output.find("\x1b[?25l", at)) != std::string::npos; at += 6) ++seen;
        }
        ASSERT_GE(seen, static_cast<size_t>(frames)) << "the display drew no frames";
    }

    // Waits, reading nothing, until the program can write no more: what
    // it wrote and the terminal has not read stops growing.
    static void WaitUntilBlocked(PtyChild& child) {
        const auto until = pty_run::Clock::now() + std::chrono::seconds(60);
        int last = -1;
        while (pty_run::Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const int now = child.Unread();
            if (now > 0 && now == last) return;
            last = now;
        }
        FAIL() << "the terminal's buffer never filled";
    }

    // The terminal's modes now, read on the terminal itself.
    static termios ModesOf(const PtyChild& child) {
        termios t{};
        const int fd = ::open(child.slave().c_str(), O_RDWR | O_NOCTTY);
        EXPECT_GE(fd, 0);
        if (fd >= 0) {
            EXPECT_EQ(::tcgetattr(fd, &t), 0);
            ::close(fd);
        }
        return t;
    }

    ScratchDir dir;
};

TEST_F(TerminalEnding, NotReadJustAfterEscTheReportFollowsTheRestoredScreenWhole) {
    PtyChild child(100, 30, [this] { RunMazewalk(dir.path()); });
    ASSERT_TRUE(child.started());
    ReadFrames(child, 10);
    const termios before = ModesOf(child);
    EXPECT_EQ(before.c_lflag & ICANON, 0u) << "the display did not take the terminal";
    child.Type("\x1b");
    // Five seconds unread, then read to the end.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    ASSERT_EQ(child.Finish(60), 0);
    const std::string& out = child.output;
    const size_t report = out.find("Raycasting Performance");
    ASSERT_NE(report, std::string::npos) << "no report";
    const size_t left = out.rfind("\x1b[?1049l", report);
    ASSERT_NE(left, std::string::npos) << "the alternate screen was not left before the report";
    EXPECT_NE(out.find("\x1b[?25h", left > 40 ? left - 40 : 0), std::string::npos) << "the cursor was not shown";
    EXPECT_EQ(out.find("\x1b[?1049h", left), std::string::npos) << "the alternate screen taken again";
    EXPECT_TRUE(BetweenSequences(out, left)) << "the goodbye came inside a sequence";
    EXPECT_TRUE(BetweenSequences(out, report)) << "the report came inside a sequence";
    EXPECT_NE(out.find("Frames:", report), std::string::npos);
    const termios after = ModesOf(child);
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
}

TEST_F(TerminalEnding, SigtermWhileNotReadEndsTheRunWithinTheGraceAndTheModesRestored) {
    PtyChild child(100, 30, [this] { RunMazewalk(dir.path()); });
    ASSERT_TRUE(child.started());
    ReadFrames(child, 10);
    WaitUntilBlocked(child);
    ASSERT_EQ(::kill(child.pid(), SIGTERM), 0);
    // The run ends while the terminal is still not read: by exit(143),
    // not by the grace path's signal (which PtyChild sees as -1).
    const auto until = pty_run::Clock::now() + std::chrono::seconds(60);
    while (!child.Exited() && pty_run::Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(child.Exited()) << "the run did not end";
    const termios after = ModesOf(child);
    EXPECT_NE(after.c_lflag & ICANON, 0u) << "the terminal was left raw";
    EXPECT_NE(after.c_lflag & ECHO, 0u) << "the terminal was left without echo";
    EXPECT_EQ(child.Finish(10), 128 + SIGTERM);
    const std::string& out = child.output;
    const size_t left = out.rfind("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos) << "the alternate screen was not left";
    EXPECT_TRUE(BetweenSequences(out, left));
    EXPECT_NE(out.find("\x1b[?25h", left > 40 ? left - 40 : 0), std::string::npos) << "the cursor was not shown";
}

TEST_F(TerminalEnding, F12sLineComesOnceTheTerminalIsGivenBack) {
    PtyChild child(100, 30, [this] { RunMazewalk(dir.path()); });
    ASSERT_TRUE(child.started());
    ReadFrames(child, 10);
    child.Type("\x1b[24~");   // F12, as xterm sends it
    const std::string still = dir.File("mazewalk/mazewalk0001.png");
    const auto until = pty_run::Clock::now() + std::chrono::seconds(60);
    while (!FileExists(still) && pty_run::Clock::now() < until && !child.Exited()) child.Read(65536, 50);
    ASSERT_TRUE(FileExists(still)) << "F12 wrote no still";
    const size_t before = child.output.size();
    child.Type("\x1b");
    ASSERT_EQ(child.Finish(60), 0);
    const std::string& out = child.output;
    const std::string line = "screenshot saved as " + still;
    const size_t said = out.find(line);
    ASSERT_NE(said, std::string::npos) << "no line naming the still";
    EXPECT_GE(said, before) << "the line was said while the picture had the terminal";
    const size_t left = out.rfind("\x1b[?1049l", said);
    ASSERT_NE(left, std::string::npos);
    EXPECT_EQ(out.find("\x1b[?1049h", left), std::string::npos);
    const size_t report = out.find("Raycasting Performance");
    ASSERT_NE(report, std::string::npos);
    EXPECT_LT(report, said) << "the line came before the report";
    IndexedPng png;
    std::string why;
    ASSERT_TRUE(ReadIndexedPng(still, &png, &why)) << why;
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(png.height, 200);
}

} // namespace
