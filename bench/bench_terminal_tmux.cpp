// The terminal display as a user sees it: mazewalk in a tmux window of the
// benchmark's own (private socket, HOME and XDG folders in a scratch
// folder), 24-bit colour, during a held-key walk played by a key script (Up
// held along the first room, then Left held: the view changes every frame)
// at the default 35 frames a second; against the floor, a direct half-block
// renderer with a per-cell diff (halfblock_floor.h) in the same tmux, fed
// the screens of a like walk drawn by the viewer's own code, with blocking
// writes.  What tmux received (tmux pipe-pane) is counted, at 160x50 and
// 240x70, three runs each, interleaved with the floor's:
//   fps        frames shown a second (whole frames received over the walk's
//              time), floor_fps the floor's, vs_floor ours over the floor's
//              (1.0: every frame the floor shows);
//   bytes      bytes a shown frame, floor_bytes the floor's;
//   cpu_ms     CPU (user and system, all threads) per shown frame of the
//              whole program, floor_cpu_ms the floor's;
//   _min, _max the least and the most of the runs (the plain figure: the
//              median).
// And over a slow link (BM_SlowLink): the display (its module, in a child
// on a pseudo-terminal) shows the walk while the benchmark reads the
// terminal at 500 KB/s; delay_ms is the time from a frame's drawing to the
// last of its bytes read, floor_delay_ms the time its bytes alone take at
// that rate (vs_floor: the ratio), frame_ms the frame time at 35 a second.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/halfblock_floor.h"
#include "bench/terminal_walk.h"
#include "platform/display/backend.h"
#include "platform/display/terminal/terminal_cells.h"
#include "tests/terminal_pty.h"
#include "tools/terminal_capture.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWalkFrames = 210;   // six seconds at 35 a second
constexpr int kRuns = 3;

std::string self;                  // this program, for the floor and the timing wrapper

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

struct Shown {
    double fps = 0, bytes = 0, cpuMs = 0;
    bool ok = false;
};

// One run in tmux of `command` (which writes "cpu SECONDS" to cpu.txt and
// reports "Frames: N" and "Frame rate: R f/s" on the terminal).
Shown RunInTmux(const std::string& dir, int cols, int rows, const std::string& command) {
    const std::string env = "env HOME=" + Quote(dir) + " XDG_CONFIG_HOME=" + Quote(dir) + " XDG_CACHE_HOME=" +
                            Quote(dir) + " XDG_RUNTIME_DIR=" + Quote(dir) + " TMUX_TMPDIR=" + Quote(dir) + " ";
    const std::string tmux = env + "tmux -S " + Quote(dir + "/tmux.sock") + " -f /dev/null ";
    std::remove((dir + "/out.bin").c_str());
    std::remove((dir + "/cpu.txt").c_str());
    std::remove((dir + "/go").c_str());
    // The program waits for the pane's output to be piped before it starts.
    const std::string inner = "while [ ! -e go ]; do sleep 0.05; done; " + command + "; sleep 600";
    if (Sh(tmux + "new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " -s b " +
           Quote("cd " + Quote(dir) + " && " + inner) + " >/dev/null 2>&1") != 0)
        return {};
    Sh(tmux + "pipe-pane -t b " + Quote("cat > " + Quote(dir + "/out.bin")) + " >/dev/null 2>&1");
    Sh("touch " + Quote(dir + "/go"));
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < until && ReadAll(dir + "/cpu.txt").empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Sh(tmux + "kill-server >/dev/null 2>&1");
    const std::string out = ReadAll(dir + "/out.bin");
    const std::string cpu = ReadAll(dir + "/cpu.txt");
    // Frames: each begins by hiding the cursor (taking the terminal hides
    // it too, right after entering the alternate screen).
    size_t frames = 0, first = std::string::npos, last = 0;
    for (size_t at = 0; (at = out.find("\x1b[?25l", at)) != std::string::npos; at += 6) {
        if (at >= 8 && out.compare(at - 8, 8, "\x1b[?1049h") == 0) continue;
        if (first == std::string::npos) first = at;
        last = at;
        ++frames;
    }
    const size_t end = out.find("\x1b[?1049l", last);
    const size_t framesBytes = (end == std::string::npos ? out.size() : end) - (first == std::string::npos ? 0 : first);
    const size_t f = out.find("Frames:"), r = out.find("Frame rate:");
    if (frames == 0 || cpu.empty() || f == std::string::npos || r == std::string::npos) return {};
    const double count = std::atof(out.c_str() + f + 7), rate = std::atof(out.c_str() + r + 11);
    if (count <= 0 || rate <= 0) return {};
    Shown s;
    s.fps = static_cast<double>(frames) / (count / rate);
    s.bytes = static_cast<double>(framesBytes) / static_cast<double>(frames);
    s.cpuMs = std::atof(cpu.c_str() + 4) * 1000 / static_cast<double>(frames);
    s.ok = true;
    return s;
}

// ---- in the pane: the timing wrapper and the floor --------------------------------

// Runs argv, then writes its CPU time to cpu.txt.
int TimeIt(char** argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    int status = 0;
    rusage use{};
    ::wait4(pid, &status, 0, &use);
    const double seconds = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    std::FILE* f = std::fopen("cpu.txt", "w");
    if (f == nullptr) return 1;
    std::fprintf(f, "cpu %.6f\n", seconds);
    std::fclose(f);
    return 0;
}

// The floor: the walk drawn and written, paced at 35 frames a second.
int Floor(int cols, int rows) {
    const Walk& walk = TheWalk(kWalkFrames);
    const pc::CellPlace place = pc::PlaceInCells(cols, rows, 0, 0);
    halfblock::Renderer renderer(place.cols, place.rows, true);
    std::string hello = "\x1b[?1049h\x1b[?25l\x1b[2J";
    ::write(1, hello.data(), hello.size());
    const auto start = Clock::now();
    for (int k = 0; k < kWalkFrames; ++k) {
        std::string frame = "\x1b[?25l";
        renderer.Frame(walk.screens[static_cast<size_t>(k)].data(), 320, 200, walk.palette, place.x, place.y, &frame);
        size_t done = 0;
        while (done < frame.size()) {
            const ssize_t n = ::write(1, frame.data() + done, frame.size() - done);
            if (n <= 0) return 1;
            done += static_cast<size_t>(n);
        }
        std::this_thread::sleep_until(start + std::chrono::microseconds((k + 1) * 1'000'000 / 35));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("\x1b[0m\x1b[?25h\x1b[?1049l\nFrames: %d\nFrame rate: %.2f f/s\n", kWalkFrames, kWalkFrames / seconds);
    return 0;
}

// ---- the figures -----------------------------------------------------------------

void Report(benchmark::State& state, const char* name, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return;
    state.counters[name] = v[v.size() / 2];
    state.counters[std::string(name) + "_min"] = v.front();
    state.counters[std::string(name) + "_max"] = v.back();
}

void InTmux(benchmark::State& state, int cols, int rows) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
        state.SkipWithError("tmux is not installed");
        return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-terminal-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string dir = made;
    Sh("ln -s " + Quote(MAZEWALK_DATA_DIR) + "/* " + Quote(dir) + "/");
    {
        std::ofstream keys(dir + "/walk.keys");
        // Up along the first room, then Left: the view changes on every
        // frame (a frame that changes nothing is not sent, and would not
        // count), and, turning, comes round again every 60 frames.
        keys << "0 48\n40 C8 4B\n" << kWalkFrames << " CB 01 81\n";
    }
    const std::string ours = Quote(self) + " --time " + Quote(MAZEWALK_BIN_DIR "/mazewalk");
    const std::string ourEnv = "COLORTERM=truecolor MAZEWALK_VIDEO=terminal MAZEWALK_TERMINAL=symbols MAZEWALK_KEYS=walk.keys ";
    const std::string floor = Quote(self) + " --time " + Quote(self) + " --floor " + std::to_string(cols) + " " + std::to_string(rows);
    std::vector<double> fps, bytes, cpu, ffps, fbytes, fcpu, ratio;
    for (auto _ : state) {
        for (int r = 0; r < kRuns; ++r) {
            const Shown a = RunInTmux(dir, cols, rows, "env " + ourEnv + ours);
            const Shown b = RunInTmux(dir, cols, rows, floor);
            if (!a.ok || !b.ok) continue;
            fps.push_back(a.fps), bytes.push_back(a.bytes), cpu.push_back(a.cpuMs);
            ffps.push_back(b.fps), fbytes.push_back(b.bytes), fcpu.push_back(b.cpuMs);
            ratio.push_back(a.fps / b.fps);
        }
    }
    Sh("rm -rf " + Quote(dir));
    if (fps.empty()) {
        state.SkipWithError("no run completed");
        return;
    }
    Report(state, "fps", fps);
    Report(state, "floor_fps", ffps);
    Report(state, "vs_floor", ratio);
    Report(state, "bytes", bytes);
    Report(state, "floor_bytes", fbytes);
    Report(state, "cpu_ms", cpu);
    Report(state, "floor_cpu_ms", fcpu);
    state.SetLabel(std::to_string(cols) + "x" + std::to_string(rows) + " tmux, 24-bit, " + std::to_string(fps.size()) + " runs");
}

void BM_Tmux160x50(benchmark::State& state) { InTmux(state, 160, 50); }
void BM_Tmux240x70(benchmark::State& state) { InTmux(state, 240, 70); }
BENCHMARK(BM_Tmux160x50)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Tmux240x70)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

#include "bench/terminal_slow_link.h"

int main(int argc, char** argv) {
    self = argv[0];
    if (argc >= 3 && std::strcmp(argv[1], "--time") == 0) return TimeIt(argv + 2);
    if (argc == 4 && std::strcmp(argv[1], "--floor") == 0) return Floor(std::atoi(argv[2]), std::atoi(argv[3]));
    char resolved[4096];
    if (::realpath(argv[0], resolved) != nullptr) self = resolved;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
