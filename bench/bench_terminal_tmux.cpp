// The terminal display as a user sees it: mazewalk in a tmux window of the
// benchmark's own (terminal_tmux_run.h), 24-bit colour, during a held-key
// walk played by a key script (Up held along the first room, then Left
// held: the view changes every frame) at the default 35 frames a second;
// against the floor, a direct half-block renderer with a per-cell diff
// (halfblock_floor.h) in the same tmux, fed the screens of a like walk
// drawn by the viewer's own code; and, where it is installed, timg playing
// the same walk as a GIF (the run's own clip) as a peer.  What tmux
// received is counted, at 80x24, 160x50, 240x70 and 320x100, five runs of
// each interleaved:
//   cpu_ms     CPU (user and system, all threads) of the whole program a
//              shown frame; floor_cpu_ms, timg_cpu_ms the others'; vs_floor
//              ours over the floor's (1.0: no dearer than the floor);
//   bytes      bytes a shown frame, floor_bytes and timg_bytes the others';
//              bytes_vs_floor;
//   fps        frames shown a second (whole frames received over the walk's
//              time), floor_fps, timg_fps; fps_vs_floor;
//   _min, _max the least and the most of the runs (the plain figure: the
//              median).
// From a tap to the picture (BM_Tap160x50, terminal_tap.h): tap_ms the
// median of every tap's delay, tap_p90_ms the 90th percentile, floor_ the
// floor's, vs_floor the ratio of the medians.
// And over a slow link (BM_SlowLink, terminal_slow_link.h): frames shown a
// second, and the delay from a frame's drawing to its last byte read.
//
// --program=PATH measures another build's mazewalk (one from before a
// change, say) against the same floor, --module=PATH another build's
// terminal module over the slow link.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "bench/terminal_tmux_run.h"

namespace {

constexpr int kRuns = 5;
std::string program = MAZEWALK_BIN_DIR "/mazewalk";

struct Shown {
    double fps = 0, bytes = 0, cpuMs = 0;
    bool ok = false;
};

// A run of the display or the floor: frames are counted as each begins by
// hiding the cursor (taking the terminal hides it too, right after
// entering the alternate screen); the frame rate from the report's
// "Frames: N" and "Frame rate: R f/s".
Shown Displayed(const std::string& dir, int cols, int rows, const std::string& command) {
    TmuxPane pane(dir, cols, rows);
    if (!pane.Start(command) || !pane.WaitForEnd(60)) return {};
    const std::string out = pane.Output().bytes;
    const auto [cpu, wall] = pane.Times();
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
    if (frames == 0 || cpu <= 0 || f == std::string::npos || r == std::string::npos) return {};
    const double count = std::atof(out.c_str() + f + 7), rate = std::atof(out.c_str() + r + 11);
    if (count <= 0 || rate <= 0) return {};
    return {static_cast<double>(frames) / (count / rate), static_cast<double>(framesBytes) / static_cast<double>(frames),
            cpu * 1000 / static_cast<double>(frames), true};
}

// timg playing the clip through its video decoder (-V: its picture decoder
// spends some 100 ms of CPU a frame on a clip like this one); each frame
// after the first begins by moving the cursor up to the picture's top.
Shown Timg(const std::string& dir, int cols, int rows) {
    TmuxPane pane(dir, cols, rows);
    const std::string command = Quote(self) + " --time timg -V -g" + std::to_string(cols) + "x" + std::to_string(rows) +
                                " --loops=1 walk.gif";
    if (!pane.Start(command) || !pane.WaitForEnd(120)) return {};
    const std::string out = pane.Output().bytes;
    const auto [cpu, wall] = pane.Times();
    size_t frames = 1;
    for (size_t at = 0; (at = out.find("\x1b[", at)) != std::string::npos; ++at) {
        size_t end = at + 2;
        while (end < out.size() && std::isdigit(static_cast<unsigned char>(out[end])) != 0) ++end;
        if (end > at + 2 && end < out.size() && out[end] == 'A') ++frames;
    }
    if (cpu <= 0 || wall <= 0) return {};
    return {static_cast<double>(frames) / wall, static_cast<double>(out.size()) / static_cast<double>(frames),
            cpu * 1000 / static_cast<double>(frames), true};
}

void InTmux(benchmark::State& state, int cols, int rows) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
        state.SkipWithError("tmux is not installed");
        return;
    }
    const std::string dir = ScratchWithData();
    if (dir.empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    {
        std::ofstream keys(dir + "/walk.keys");
        // Up along the first room, then Left: the view changes on every
        // frame (a frame that changes nothing is not sent, and would not
        // count), and, turning, comes round again every 60 frames.
        keys << "0 48\n40 C8 4B\n" << kWalkFrames << " CB 01 81\n";
    }
    // timg's walk: the clip of the same key script, headless.
    const bool timg = Sh("command -v timg >/dev/null 2>&1") == 0 &&
                      Sh("cd " + Quote(dir) + " && " + Quote(program) +
                         " --video=headless --keys=walk.keys --movie=walk.gif >/dev/null 2>&1") == 0;
    const std::string ours = "env COLORTERM=truecolor MAZEWALK_VIDEO=terminal MAZEWALK_TERMINAL=symbols "
                             "MAZEWALK_KEYS=walk.keys " + Quote(self) + " --time " + Quote(program);
    const std::string floor = Quote(self) + " --time " + Quote(self) + " --floor " + std::to_string(cols) + " " +
                              std::to_string(rows);
    std::vector<double> fps, bytes, cpu, ffps, fbytes, fcpu, tfps, tbytes, tcpu, cpuRatio, bytesRatio, fpsRatio;
    for (auto _ : state) {
        for (int r = 0; r < kRuns; ++r) {
            // Each first in turn.
            Shown a, b, t;
            if (r % 2 == 0) a = Displayed(dir, cols, rows, ours), b = Displayed(dir, cols, rows, floor);
            else b = Displayed(dir, cols, rows, floor), a = Displayed(dir, cols, rows, ours);
            if (timg) t = Timg(dir, cols, rows);
            if (!a.ok || !b.ok) {
                std::fprintf(stderr, "%dx%d run %d: %s did not complete\n", cols, rows, r, a.ok ? "the floor" : "ours");
                continue;
            }
            fps.push_back(a.fps), bytes.push_back(a.bytes), cpu.push_back(a.cpuMs);
            ffps.push_back(b.fps), fbytes.push_back(b.bytes), fcpu.push_back(b.cpuMs);
            cpuRatio.push_back(a.cpuMs / b.cpuMs), bytesRatio.push_back(a.bytes / b.bytes), fpsRatio.push_back(a.fps / b.fps);
            if (t.ok) tfps.push_back(t.fps), tbytes.push_back(t.bytes), tcpu.push_back(t.cpuMs);
        }
    }
    Sh("rm -rf " + Quote(dir));
    if (fps.empty()) {
        state.SkipWithError("no run completed");
        return;
    }
    Report(state, "cpu_ms", cpu);
    Report(state, "floor_cpu_ms", fcpu);
    Report(state, "vs_floor", cpuRatio);
    Report(state, "bytes", bytes);
    Report(state, "floor_bytes", fbytes);
    Report(state, "bytes_vs_floor", bytesRatio);
    Report(state, "fps", fps);
    Report(state, "floor_fps", ffps);
    Report(state, "fps_vs_floor", fpsRatio);
    Report(state, "timg_cpu_ms", tcpu);
    Report(state, "timg_bytes", tbytes);
    Report(state, "timg_fps", tfps);
    state.SetLabel(std::to_string(cols) + "x" + std::to_string(rows) + " tmux, 24-bit, " + std::to_string(fps.size()) +
                   " runs" + (timg ? "" : ", timg not installed"));
}

void BM_Tmux80x24(benchmark::State& state) { InTmux(state, 80, 24); }
void BM_Tmux160x50(benchmark::State& state) { InTmux(state, 160, 50); }
void BM_Tmux240x70(benchmark::State& state) { InTmux(state, 240, 70); }
void BM_Tmux320x100(benchmark::State& state) { InTmux(state, 320, 100); }
BENCHMARK(BM_Tmux80x24)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Tmux160x50)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Tmux240x70)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Tmux320x100)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

#include "bench/terminal_slow_link.h"
#include "bench/terminal_tap.h"

namespace {

void BM_Tap160x50(benchmark::State& state) {
    const std::string dir = ScratchWithData();
    if (dir.empty() || std::system("command -v tmux >/dev/null 2>&1") != 0) {
        state.SkipWithError("tmux is not installed, or no scratch folder");
        return;
    }
    const std::string ours = "env COLORTERM=truecolor MAZEWALK_VIDEO=terminal MAZEWALK_TERMINAL=symbols " +
                             Quote(self) + " --time " + Quote(program);
    const std::string floor = Quote(self) + " --time " + Quote(self) + " --floor 160 50 --taps";
    std::vector<double> all, floorAll, medians, floorMedians;
    for (auto _ : state) {
        for (int r = 0; r < 3; ++r) {
            const std::vector<double> a = TapsInTmux(dir, 160, 50, ours, "Escape");
            const std::vector<double> b = TapsInTmux(dir, 160, 50, floor, "q");
            if (a.empty() || b.empty()) continue;
            all.insert(all.end(), a.begin(), a.end());
            floorAll.insert(floorAll.end(), b.begin(), b.end());
            medians.push_back(Quantile(a, 0.5));
            floorMedians.push_back(Quantile(b, 0.5));
        }
    }
    Sh("rm -rf " + Quote(dir));
    if (all.empty()) {
        state.SkipWithError("no run completed");
        return;
    }
    state.counters["tap_ms"] = Quantile(all, 0.5);
    state.counters["tap_p90_ms"] = Quantile(all, 0.9);
    state.counters["floor_tap_ms"] = Quantile(floorAll, 0.5);
    state.counters["floor_tap_p90_ms"] = Quantile(floorAll, 0.9);
    state.counters["vs_floor"] = Quantile(all, 0.5) / Quantile(floorAll, 0.5);
    Report(state, "run_median_ms", medians);
    Report(state, "floor_run_median_ms", floorMedians);
    state.counters["taps"] = static_cast<double>(all.size());
    state.SetLabel("160x50 tmux, 24-bit, Left and Right tapped; " + std::to_string(medians.size()) + " runs");
}
BENCHMARK(BM_Tap160x50)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    self = argv[0];
    if (argc >= 3 && std::strcmp(argv[1], "--time") == 0) return TimeIt(argv + 2);
    if (argc == 3 && std::strcmp(argv[1], "--stamp") == 0) return Stamp(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "--floor") == 0)
        return Floor(std::atoi(argv[2]), std::atoi(argv[3]), argc == 5 && std::strcmp(argv[4], "--taps") == 0);
    char resolved[4096];
    if (::realpath(argv[0], resolved) != nullptr) self = resolved;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--program=", 10) == 0) program = argv[i] + 10;
        else if (std::strncmp(argv[i], "--module=", 9) == 0) module = argv[i] + 9;
        else rest.push_back(argv[i]);
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
