// mazewalk in real terminals on a virtual X server of the test's own (Xvfb
// started with -displayfd, so that it takes a display number no other
// server holds): xterm as a VT340 with 256 colour registers, at 100x30
// cells (a picture within xterm's 1000x1000 limit) and at 200x64 (cells
// beyond it), and kitty (its OpenGL on Mesa's software renderer), each
// choosing its picture by what the terminal answers.  The run plays
// docs/hall.keys; the terminal's window, captured, must show the headless
// screenshot of the same script: every pixel of the picture that lies
// wholly inside one screen pixel (away from the screen pixels' edges)
// within one percent step (2.55) per component, the face left out (it
// follows real time once the script is done); the picture 4:3 within 3%,
// the largest that fits the cells (and xterm's limit).  Esc ends the run
// with status 0, no picture left behind and the cursor shown.  Skipped,
// saying so, where a terminal is not installed.

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_support.h"
#include "tests/window_support.h"

namespace {

using namespace wintest;
using Clock = std::chrono::steady_clock;

// The terminals' background: a colour the picture does not hold.
constexpr uint8_t kBackground[3] = {255, 0, 255};

bool IsBackground(const uint8_t* p) { return p[0] == kBackground[0] && p[1] == kBackground[1] && p[2] == kBackground[2]; }

bool Installed(const std::string& tool) { return test_support::Shell("command -v " + tool + " >/dev/null 2>&1").status == 0; }

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The picture: the bounds of every pixel that is not the background.
Rect PictureIn(const Image& image) {
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (!IsBackground(image.At(x, y))) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    return x1 < 0 ? Rect{0, 0, 0, 0} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

struct Comparison {
    int sampled = 0, wrong = 0;
    std::string first;   // the first pixel that differs
};

// Each capture pixel of the picture wholly inside one screen pixel, against
// that pixel of the screenshot; the face's area left out.
Comparison Compare(const Image& capture, const Rect& picture, const Image& screen) {
    Comparison c;
    auto inside = [](int p, int size, int screenSize, int* s) {
        // Capture pixel p covers [p, p + 1) of `size`: screen [p, p+1) * screenSize / size.
        const int64_t a = int64_t{p} * screenSize, b = int64_t{p + 1} * screenSize - 1;
        *s = static_cast<int>(a / size);
        return a / size == b / size;
    };
    for (int y = 0; y < picture.h; ++y) {
        int sy = 0;
        if (!inside(y, picture.h, screen.height, &sy)) continue;
        for (int x = 0; x < picture.w; ++x) {
            int sx = 0;
            if (!inside(x, picture.w, screen.width, &sx)) continue;
            if (sx >= 265 && sx < 317 && sy >= 132 && sy < 179) continue;   // the face
            ++c.sampled;
            const uint8_t* got = capture.At(picture.x + x, picture.y + y);
            const uint8_t* want = screen.At(sx, sy);
            bool near = true;
            for (int k = 0; k < 3; ++k) near = near && std::abs(got[k] - want[k]) * 100 <= 255;
            if (near) continue;
            if (c.wrong++ == 0)
                c.first = "screen (" + std::to_string(sx) + ", " + std::to_string(sy) + ") shows (" +
                          std::to_string(got[0]) + ", " + std::to_string(got[1]) + ", " + std::to_string(got[2]) +
                          "), the screenshot (" + std::to_string(want[0]) + ", " + std::to_string(want[1]) + ", " +
                          std::to_string(want[2]) + ")";
        }
    }
    return c;
}

struct Terminal {
    const char* name;
    int cols, rows;
};

// The X server of the tests, for as long as they run.  A server that says
// it takes clients but answers none (seen once on a loaded machine) is kept
// while another is started, which then takes another display number.
class Server {
public:
    Server() {
        if (!Installed("Xvfb")) return;
        for (int attempt = 0; attempt < 3 && display_.empty(); ++attempt) {
            const std::string display = Start(attempt);
            if (display.empty()) continue;
            // Taking clients: a client of its own gets an answer.
            const auto start = Clock::now();
            bool answered = false;
            while (!(answered = test_support::Shell("DISPLAY=" + display +
                                                    " xdotool getdisplaygeometry >/dev/null 2>&1").status == 0) &&
                   Seconds(start) < 30)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (answered) display_ = display;
            else std::fprintf(stderr, "Xvfb on %s answered no client: %s\n", display.c_str(),
                              ReadFile(logs_.File("Xvfb" + std::to_string(attempt) + ".log")).c_str());
        }
    }
    ~Server() {
        for (pid_t pid : pids_) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    // A server started; its display once it says it takes clients, or "".
    std::string Start(int attempt) {
        int fds[2];
        if (::pipe(fds) != 0) return "";
        const std::string log = logs_.File("Xvfb" + std::to_string(attempt) + ".log");
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            // Its lines in a file of its own, out of the test's output.
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) ::dup2(fd, 2);
            // -noreset: a server that resets as its last client leaves
            // refuses the next test's terminal meanwhile.
            ::execlp("Xvfb", "Xvfb", "-displayfd", std::to_string(fds[1]).c_str(), "-screen", "0", "1400x1000x24",
                     "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            return "";
        }
        pids_.push_back(pid);
        char number[16] = {};
        const ssize_t n = ::read(fds[0], number, sizeof number - 1);   // once the server takes clients
        ::close(fds[0]);
        if (n <= 0) return "";
        return ":" + std::string(number, static_cast<size_t>(n - (number[n - 1] == '\n' ? 1 : 0)));
    }

    ScratchDir logs_;
    std::vector<pid_t> pids_;
    std::string display_;
};

class RealTerminal : public ::testing::TestWithParam<Terminal> {
protected:
    static void SetUpTestSuite() {
        server = new Server;
        if (!server->display().empty()) ::setenv("DISPLAY", server->display().c_str(), 1);
        ::unsetenv("XAUTHORITY");
        ::unsetenv("WAYLAND_DISPLAY");
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/bootstrap.sh test installs it)";
        ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
        const std::string tool = GetParam().name;
        if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed (scripts/bootstrap.sh test installs it)";
        if (const std::string missing = MissingXTool(); !missing.empty()) GTEST_SKIP() << missing << " is not installed";
        ASSERT_TRUE(dir.ok());
    }

    std::vector<std::string> Command() const {
        const Terminal& t = GetParam();
        const std::string run = dir.File("run.sh");
        if (std::string(t.name) == "xterm")
            return {"xterm", "-ti", "vt340", "-xrm", "XTerm*decGraphicsID: vt340", "-xrm", "XTerm*numColorRegisters: 256",
                    "-bg", "#ff00ff", "-fg", "#000000", "-geometry",
                    std::to_string(t.cols) + "x" + std::to_string(t.rows) + "+0+0", "-e", "sh", run};
        return {"kitty", "--config", "NONE", "-o", "linux_display_server=x11", "-o", "background=#ff00ff",
                "-o", "foreground=#000000", "-o", "cursor=#000000", "-o", "cursor_blink_interval=0",
                "-o", "initial_window_width=" + std::to_string(t.cols) + "c",
                "-o", "initial_window_height=" + std::to_string(t.rows) + "c", "-o", "remember_window_size=no",
                "-o", "window_padding_width=0", "-o", "placement_strategy=top-left", "sh", run};
    }

    static Server* server;
    ScratchDir dir;
};

Server* RealTerminal::server = nullptr;

TEST_P(RealTerminal, ShowsTheScreenshotsColoursAt4To3AndIsGivenBack) {
    const Terminal& t = GetParam();
    const std::string mazewalk = MAZEWALK_BIN_DIR "/mazewalk";
    const std::string keys = MAZEWALK_SOURCE_DIR "/docs/hall.keys";
    // The headless screenshot of the same script.
    const Result headless = RunProgram({mazewalk, "--video=headless", "--keys=" + keys,
                                        "--screenshot=" + dir.File("headless.png"), MAZEWALK_DATA_DIR});
    ASSERT_EQ(headless.status, 0) << headless.err;
    const Image screen = Png(dir.File("headless.png"));
    // In the terminal: the run, its status, then (once told) the screen
    // cleared and the cursor home, so that the cursor alone shows.
    WriteFile(dir.File("run.sh"),
              "cd '" + dir.path() + "' || exit 1\n"
              "MAZEWALK_VIDEO=terminal '" + mazewalk + "' --keys='" + keys + "' '" MAZEWALK_DATA_DIR "'\n"
              "echo $? > status.new && mv status.new status\n"
              "while [ ! -e go ]; do sleep 0.1; done\n"
              "printf '\\033[H\\033[2J'\n"
              "exec sleep 600\n");
    Env env;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR", "XDG_PICTURES_DIR"})
        env.set.emplace_back(name, dir.path());
    env.set.emplace_back("LIBGL_ALWAYS_SOFTWARE", "1");
    env.unset = {"COLORTERM", "TERM", "TMUX", "KITTY_WINDOW_ID"};
    Child terminal(Command(), env, dir.path());
    ASSERT_TRUE(terminal.started());
    const unsigned long window = FindWindow(terminal, 60);
    ASSERT_NE(window, 0u) << t.name << " opened no window: " << terminal.Err();

    // The picture, once the script's walk is done: captured until it
    // shows the screenshot (or a minute has gone).
    Image capture;
    Rect picture{0, 0, 0, 0};
    Comparison c;
    const auto start = Clock::now();
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (!CaptureWindow(window, dir.File("capture.png"), &capture)) continue;
        picture = PictureIn(capture);
        if (picture.w < 64 || picture.h < 48) continue;
        c = Compare(capture, picture, screen);
    } while ((picture.w < 64 || c.sampled == 0 || c.wrong > 0) && Seconds(start) < 60);
    ASSERT_GE(picture.w, 64) << t.name << " shows no picture";
    EXPECT_GT(c.sampled, 320 * 200 / 4);
    EXPECT_EQ(c.wrong, 0) << "of " << c.sampled << " pixels; " << c.first;
    const double aspect = static_cast<double>(picture.w) / picture.h;
    EXPECT_NEAR(aspect, 4.0 / 3, 4.0 / 3 * 0.03) << picture.w << "x" << picture.h;
    // The largest that fits: the window's width or height (less a row for
    // sixel, which must not scroll), or xterm's 1000 pixels.
    const double fill = std::max({picture.w / (capture.width - 12.0), picture.h / (capture.height * (t.rows - 1.0) / t.rows - 14),
                                  picture.w / 1000.0});
    EXPECT_GT(fill, 0.97) << picture.w << "x" << picture.h << " in " << capture.width << "x" << capture.height;
    EXPECT_LE(picture.w, 1000);
    EXPECT_LE(picture.h, 1000);
    // Centred, to a cell.
    EXPECT_LE(std::abs(picture.x * 2 + picture.w - capture.width), capture.width / t.cols * 2 + 4);

    // Esc: the run ends, the picture gone.
    ASSERT_TRUE(SendKeys(window, "key Escape"));
    const auto ending = Clock::now();
    while (!FileExists(dir.File("status")) && Seconds(ending) < 60) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(FileExists(dir.File("status"))) << "the run did not end";
    EXPECT_EQ(ReadFile(dir.File("status")), "0\n");
    WriteFile(dir.File("go"), "");
    // The screen cleared: only the cursor, in the top left cell, shows.
    Rect shown{0, 0, 0, 0};
    const auto clearing = Clock::now();
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (CaptureWindow(window, dir.File("after.png"), &capture)) shown = PictureIn(capture);
    } while ((shown.w == 0 || shown.x + shown.w > 24 || shown.y + shown.h > 30) && Seconds(clearing) < 30);
    EXPECT_GT(shown.w, 0) << "no cursor shown";
    EXPECT_LE(shown.x + shown.w, 24) << "something beyond the cursor is left: " << shown.w << "x" << shown.h;
    EXPECT_LE(shown.y + shown.h, 30);
}

INSTANTIATE_TEST_SUITE_P(Terminals, RealTerminal,
                         ::testing::Values(Terminal{"xterm", 100, 30}, Terminal{"xterm", 200, 64},
                                           Terminal{"kitty", 100, 30}),
                         [](const ::testing::TestParamInfo<Terminal>& p) {
                             return std::string(p.param.name) + std::to_string(p.param.cols) + "x" +
                                    std::to_string(p.param.rows);
                         });

} // namespace
