// mazewalk in a tmux window of the test's own: a tmux server on a socket in
// the test's scratch folder (HOME and the XDG folders there too), a window
// of 160x50 running a program, keys sent to it, its panes captured.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/display/terminal/terminal_cells.h"
#include "tests/test_support.h"
#include "tools/terminal_capture.h"

namespace tmux_run {

using namespace test_support;
using Clock = std::chrono::steady_clock;




inline const std::string kMazewalk = MAZEWALK_BIN_DIR "/mazewalk";
inline const std::string kPatterngen = MAZEWALK_BIN_DIR "/patterngen";
constexpr int kCols = 160, kRows = 50;

inline std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class MazewalkInTmux : public ::testing::Test {
protected:
    void SetUp() override {
        if (Shell("command -v tmux >/dev/null").status != 0)
            GTEST_FAIL() << "tmux is not installed (scripts/bootstrap.sh installs it)";
        if (!FileExists(kMazewalk)) GTEST_SKIP() << kMazewalk << " is not built";
        ASSERT_TRUE(dir.ok());
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(MAZEWALK_DATA_DIR, error))
            std::filesystem::create_symlink(entry.path(), dir.File(entry.path().filename()), error);
        ASSERT_TRUE(FileExists(dir.File("world.map"))) << "no data set in " MAZEWALK_DATA_DIR;
        for (const char* sub : {"home", "config", "cache", "data", "runtime"})
            std::filesystem::create_directories(dir.File(sub), error);
        socket = dir.File("tmux.sock");
    }
    // The server ended, and the program of its window (which its end
    // signals) gone, before the folder is removed.
    void TearDown() override {
        if (socket.empty()) return;
        Tmux("kill-server");
        const pid_t pid = static_cast<pid_t>(std::atol(ReadFile(dir.File("pid")).c_str()));
        for (int i = 0; pid > 0 && i < 600 && ::kill(pid, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // tmux, its server and the programs in its window in a UTF-8 locale
    // of their own, whatever the user's (the pictures are block symbols).
    ProcessResult Tmux(const std::string& args) {
        return Shell("env LANG=C.UTF-8 LC_ALL=C.UTF-8 HOME=" + Quote(dir.File("home")) +
                     " XDG_CONFIG_HOME=" + Quote(dir.File("config")) +
                     " XDG_CACHE_HOME=" + Quote(dir.File("cache")) + " XDG_DATA_HOME=" + Quote(dir.File("data")) +
                     " XDG_RUNTIME_DIR=" + Quote(dir.File("runtime")) + " TMUX_TMPDIR=" + Quote(dir.File("runtime")) +
                     " tmux -S " + Quote(socket) + " -f /dev/null " + args + " 2>&1");
    }

    // Starts mazewalk in the pane with `env` (NAME=value ...); its pid goes
    // to the file "pid", its exit status after "EXIT=" on the pane.
    // `program` is a command line, its program's path quoted.
    void Start(const std::string& env, const std::string& program = Quote(kMazewalk)) {
        const std::string inner = "echo $$ > pid; exec env " + env + " " + program;
        const std::string command = "cd " + Quote(dir.path()) + " && sh -c " + Quote(inner) +
                                    "; echo EXIT=$?; exec sleep 600";
        const ProcessResult r = Tmux("new-session -d -x " + std::to_string(kCols) + " -y " +
                                     std::to_string(kRows) + " -s walk " + Quote(command));
        ASSERT_EQ(r.status, 0) << r.out;
    }

    std::string Capture(bool escapes) {
        return Tmux(std::string("capture-pane -p -N ") + (escapes ? "-e " : "") + "-t walk").out;
    }
    std::string Display(const std::string& format) {
        std::string out = Tmux("display-message -p -t walk " + Quote(format)).out;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    void Keys(const std::string& keys) { Tmux("send-keys -t walk " + keys); }

    // Waits until the picture is up: the alternate screen on and its cells drawn.
    bool WaitForPicture(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            if (Display("#{alternate_on}") == "1" &&
                Capture(false).find("\u2580") != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    bool WaitForExit(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            if (Capture(false).find("EXIT=") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    ScratchDir dir;
    std::string socket;
};

// The cells of the picture, from the capture's coloured area.
inline pc::CellPlace PictureBounds(const capture::Screen& s) {
    int x0 = s.cols, y0 = s.rows, x1 = -1, y1 = -1;
    for (int y = 0; y < s.rows; ++y)
        for (int x = 0; x < s.cols; ++x)
            if (s.At(x, y).bg.kind != capture::Colour::kDefault ||
                s.At(x, y).fg.kind != capture::Colour::kDefault) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

} // namespace tmux_run
