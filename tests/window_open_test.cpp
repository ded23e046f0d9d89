// The window that cannot open: without a display, or with one named that
// gives no window, one line says why and the run goes on headless or in
// the terminal (or stops, when a window was demanded).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/terminal_pty.h"
#include "tests/window_support.h"

namespace {

using namespace wintest;

const std::string kProbe = WINDOW_PROBE;

// Without a display the window fails at once, says why in one line, and the
// program runs headless, or stops when a window was demanded.
TEST(WindowOpen, WithoutADisplayOneLineThenHeadless) {
    ScratchDir dir;
    ASSERT_FALSE(dir.path().empty());
    struct Case {
        const char* name;
        Env env;
        int status;
        std::string errStart;
    };
    const std::vector<std::string> unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                            "MAZEWALK_VIDEO", "MAZEWALK_KEYS"};
    const Case cases[] = {
        {"DISPLAY unset", {{}, unset}, 0,
         "window_probe: no window (no display: DISPLAY is not set); running headless\n"},
        {"no X server there", {{{"DISPLAY", ":4321"}}, unset}, 0,
         "window_probe: no window (no display: cannot open X display :4321 ("},
        {"window demanded", {{{"MAZEWALK_VIDEO", "window"}}, unset}, 2,
         "window_probe: MAZEWALK_VIDEO=window: no display: DISPLAY is not set\n"},
    };
    for (const Case& c : cases) {
        const Result r = RunProgram({kProbe}, c.env, dir.path(), 20);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << c.name;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
        if (c.status == 0) {
            EXPECT_EQ(OutputLine(r.out, "bytes"), "01 81") << c.name;
        }
    }
}

// A display named that gives no window (a broken DISPLAY), on a terminal:
// one line says why, before the terminal display takes the terminal, and
// the run goes on in it.
TEST(WindowOpen, ABrokenDisplayOnATerminalSaysWhyThenTheTerminal) {
    const std::string mazewalk = MAZEWALK_BIN_DIR "/mazewalk";
    if (!FileExists(MAZEWALK_BIN_DIR "/../lib/mazewalk/mazewalk-terminal.so"))
        GTEST_SKIP() << "no terminal display in this build";
    ScratchDir dir;
    ASSERT_FALSE(dir.path().empty());
    WriteFile(dir.File("end.keys"), "3 01 81\n");
    const std::string keys = dir.File("end.keys");
    pty_run::PtyChild child(100, 40, [&] {
        for (const char* name : {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "MAZEWALK_VIDEO", "MAZEWALK_FPS"})
            ::unsetenv(name);
        ::setenv("DISPLAY", ":no-such-display", 1);
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("MAZEWALK_TERMINAL", "symbols", 1);
        ::setenv("MAZEWALK_KEYS", keys.c_str(), 1);
        ::execl(mazewalk.c_str(), mazewalk.c_str(), MAZEWALK_DATA_DIR, static_cast<char*>(nullptr));
        ::_exit(122);
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.Finish(30), 0) << child.output;
    const std::string said = "mazewalk: no window (no display: cannot open X display :no-such-display (";
    EXPECT_EQ(child.output.rfind(said, 0), 0u) << child.output.substr(0, 200);
    const size_t end = child.output.find('\n');
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(child.output.substr(end - 27, 28), "); running in the terminal\r\n");
    EXPECT_EQ(child.output.find("no window", end), std::string::npos) << "said twice";
    EXPECT_NE(child.output.find("\x1b[?1049h", end), std::string::npos) << "the terminal display never started";
    EXPECT_NE(child.output.find("Frames: 3"), std::string::npos);
}

} // namespace
