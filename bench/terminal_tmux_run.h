// A program in a tmux window of the benchmark's own, for
// bench_terminal_tmux.cpp: a private socket, HOME and the XDG folders in
// the run's scratch folder; what tmux received from the pane (pipe-pane)
// kept with the time each piece arrived, by this program run as the
// pane's pipe (--stamp); the program's CPU time measured by this program
// run as its parent (--time).  And the floor the terminal display is
// measured against: the same walk drawn by a direct half-block renderer
// with a per-cell diff (halfblock_floor.h), with blocking writes, paced at
// 35 frames a second, each frame begun by hiding the cursor as the
// display's are; with --taps it draws the next screen only on a key, read
// at each frame as the display reads its keys.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/halfblock_floor.h"
#include "bench/terminal_walk.h"
#include "platform/display/terminal/terminal_cells.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWalkFrames = 210;   // six seconds at 35 a second

std::string self;                  // this program: the floor, the timer, the stamper

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int Sh(const std::string& command) { return std::system(command.c_str()); }

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// What the pane sent: its bytes, and when each piece arrived.
struct PaneOutput {
    std::string bytes;
    std::vector<std::pair<int64_t, size_t>> arrivals;   // time, bytes so far
    // When the byte at `offset` arrived.
    int64_t ArrivalOf(size_t offset) const {
        const auto it = std::upper_bound(arrivals.begin(), arrivals.end(), offset,
                                         [](size_t o, const std::pair<int64_t, size_t>& a) { return o < a.second; });
        return it == arrivals.end() ? (arrivals.empty() ? 0 : arrivals.back().first) : it->first;
    }
};

class TmuxPane {
public:
    // Each pane a server of its own: one still going away does not take the
    // next one's session with it.
    TmuxPane(std::string dir, int cols, int rows)
        : dir_(std::move(dir)), socket_(dir_ + "/tmux-" + std::to_string(++made_) + ".sock"), cols_(cols), rows_(rows) {}
    ~TmuxPane() { Sh(Tmux() + "kill-server >/dev/null 2>&1"); }

    std::string Tmux() const {
        const std::string env = "env HOME=" + Quote(dir_) + " XDG_CONFIG_HOME=" + Quote(dir_) + " XDG_CACHE_HOME=" +
                                Quote(dir_) + " XDG_RUNTIME_DIR=" + Quote(dir_) + " TMUX_TMPDIR=" + Quote(dir_) + " ";
        return env + "tmux -S " + Quote(socket_) + " -f /dev/null ";
    }

    // Starts `command` in the pane once its output is piped to the stamper.
    bool Start(const std::string& command) {
        for (const char* f : {"/out.bin", "/stamps.bin", "/cpu.txt", "/go"}) std::remove((dir_ + f).c_str());
        const std::string inner = "while [ ! -e go ]; do sleep 0.05; done; " + command + "; sleep 600";
        if (Sh(Tmux() + "new-session -d -x " + std::to_string(cols_) + " -y " + std::to_string(rows_) + " -s b " +
               Quote("cd " + Quote(dir_) + " && " + inner) + " >/dev/null 2>&1") != 0)
            return false;
        Sh(Tmux() + "pipe-pane -t b " + Quote(Quote(self) + " --stamp " + Quote(dir_)) + " >/dev/null 2>&1");
        Sh("touch " + Quote(dir_ + "/go"));
        return true;
    }

    // Waits for the timed command to end (cpu.txt written).
    bool WaitForEnd(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until && ReadAll(dir_ + "/cpu.txt").empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return !ReadAll(dir_ + "/cpu.txt").empty();
    }

    PaneOutput Output() const {
        PaneOutput o;
        o.bytes = ReadAll(dir_ + "/out.bin");
        const std::string stamps = ReadAll(dir_ + "/stamps.bin");
        for (size_t at = 0; at + 16 <= stamps.size(); at += 16) {
            int64_t ns = 0;
            uint64_t size = 0;
            std::memcpy(&ns, stamps.data() + at, 8);
            std::memcpy(&size, stamps.data() + at + 8, 8);
            o.arrivals.emplace_back(ns, static_cast<size_t>(size));
        }
        return o;
    }

    // CPU and wall seconds of the timed command.
    std::pair<double, double> Times() const {
        const std::string t = ReadAll(dir_ + "/cpu.txt");
        double cpu = 0, wall = 0;
        if (std::sscanf(t.c_str(), "cpu %lf wall %lf", &cpu, &wall) != 2) return {0, 0};
        return {cpu, wall};
    }

private:
    static inline int made_ = 0;
    std::string dir_, socket_;
    int cols_, rows_;
};

// ---- the helpers this program becomes ------------------------------------------------

// --time ARGV: runs argv, then writes its CPU and wall time to cpu.txt.
int TimeIt(char** argv) {
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp(argv[0], argv);
        ::_exit(127);
    }
    int status = 0;
    rusage use{};
    ::wait4(pid, &status, 0, &use);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double seconds = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    std::FILE* f = std::fopen("cpu.txt", "w");
    if (f == nullptr) return 1;
    std::fprintf(f, "cpu %.6f wall %.6f\n", seconds, wall);
    return std::fclose(f) == 0 ? 0 : 1;
}

// --stamp DIR: the pane's pipe: its bytes to DIR/out.bin, and for each piece
// the time and the bytes so far to DIR/stamps.bin.
int Stamp(const std::string& dir) {
    std::FILE* out = std::fopen((dir + "/out.bin").c_str(), "wb");
    std::FILE* stamps = std::fopen((dir + "/stamps.bin").c_str(), "wb");
    if (out == nullptr || stamps == nullptr) return 1;
    std::vector<char> buffer(1 << 16);
    uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(0, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const int64_t ns = NowNs();
        total += static_cast<uint64_t>(n);
        if (std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out) != static_cast<size_t>(n) ||
            std::fwrite(&ns, 8, 1, stamps) != 1 || std::fwrite(&total, 8, 1, stamps) != 1)
            return 1;
        std::fflush(out);
        std::fflush(stamps);
    }
    return std::fclose(out) == 0 && std::fclose(stamps) == 0 ? 0 : 1;
}

bool WriteAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// --floor COLS ROWS [--taps]: the walk drawn and written, paced at 35 frames
// a second (`frames` of it); with --taps the next screen on each key (q ends).
int Floor(int cols, int rows, bool taps, int frames = kWalkFrames) {
    const Walk& walk = TheWalk(kWalkFrames);
    const pc::CellPlace place = pc::PlaceInCells(cols, rows, 0, 0);
    halfblock::Renderer renderer(place.cols, place.rows, true);
    termios saved{};
    const bool raw = taps && ::tcgetattr(0, &saved) == 0;
    if (raw) {
        termios t = saved;
        t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        ::tcsetattr(0, TCSANOW, &t);
    }
    if (!WriteAll("\x1b[?1049h\x1b[?25l\x1b[2J")) return 1;
    const auto start = Clock::now();
    size_t shown = 0;
    bool draw = true, quit = false;
    int k = 0;
    for (; !quit && (taps || k < frames); ++k) {
        if (taps) {
            char in[256];
            const ssize_t n = ::read(0, in, sizeof in);
            for (ssize_t i = 0; i < n; ++i) {
                if (in[i] == 'q') quit = true;
                if (in[i] == 'D' || in[i] == 'C') draw = true, ++shown;   // the end of an arrow key
            }
        } else {
            shown = static_cast<size_t>(k);
            draw = true;
        }
        if (draw) {
            std::string frame = "\x1b[?25l";
            renderer.Frame(walk.screens[shown % walk.screens.size()].data(), 320, 200, walk.palette, place.x, place.y,
                           &frame);
            if (!WriteAll(frame)) return 1;
            draw = false;
        }
        std::this_thread::sleep_until(start + std::chrono::microseconds((k + 1) * 1'000'000 / 35));
    }
    if (raw) ::tcsetattr(0, TCSANOW, &saved);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("\x1b[0m\x1b[?25h\x1b[?1049l\nFrames: %d\nFrame rate: %.2f f/s\n", k, k / seconds);
    return 0;
}

// ---- figures -----------------------------------------------------------------------

// The median as the figure, and the least and the most of the runs.
void Report(benchmark::State& state, const char* name, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return;
    state.counters[name] = v[v.size() / 2];
    state.counters[std::string(name) + "_min"] = v.front();
    state.counters[std::string(name) + "_max"] = v.back();
}

// A scratch folder (under TMPDIR) holding links to the data set.
std::string ScratchWithData() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/bench-terminal-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) return "";
    Sh("ln -s " + Quote(MAZEWALK_DATA_DIR) + "/* " + Quote(made) + "/");
    return made;
}

} // namespace
