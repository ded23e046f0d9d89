// The terminal display over a slow link, for bench_terminal_tmux.cpp: the
// display's module in a child on a pseudo-terminal shows the walk at 35
// frames a second, each screen marked in its top left corner with its
// number (a colour of its own), and says through a pipe when it drew each;
// the benchmark reads the terminal at 500 KB/s and notes when each frame
// began and when the last byte of each (the end of its synchronized update)
// was read.  The floor, the half-block renderer of the same walk with
// blocking writes, is read the same way.
#pragma once

#include "bench/terminal_tmux_run.h"
#include "tests/terminal_module.h"
#include "tests/terminal_pty.h"
#include "tools/terminal_capture.h"

namespace {

constexpr double kLinkBytesPerSecond = 500'000;
constexpr int kLinkFrames = 140;

struct Drawn {
    int32_t index;
    int64_t ns;
};

std::string module = TERMINAL_MODULE;   // --module=PATH: another build's

void ShowWalk(int pipeOut, int frames) {
    pc::Backend* display = pty_run::OpenTerminalModule(module.c_str(), "slow");
    const Walk& walk = TheWalk(kWalkFrames);
    uint8_t palette[256][3];
    std::memcpy(palette, walk.palette, sizeof palette);
    std::vector<uint8_t> screen;
    pty_run::ShowScreensAndEnd(display, frames, [&](int k) {
        screen = walk.screens[static_cast<size_t>(k) % walk.screens.size()];
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) screen[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)] = 255;
        palette[255][0] = static_cast<uint8_t>(k);
        palette[255][1] = 1;
        palette[255][2] = 2;
        const Drawn d{k, NowNs()};
        if (::write(pipeOut, &d, sizeof d) != static_cast<ssize_t>(sizeof d)) ::_exit(113);
        return pc::ScreenView{0x13, 320, 200, screen.data(), palette, 256};
    });
}

struct SlowLinkRun {
    std::vector<double> delayMs, floorMs;   // each frame's delay, and its bytes' own time on the link
    double fps = 0;                         // frames begun a second while the walk lasted
};

struct Ends {
    pc::CellPlace place;
    std::vector<std::pair<int, std::pair<int64_t, size_t>>> ends;   // marker, read time, stream offset
    std::vector<int64_t> starts;                                     // each frame's start, read time
    int64_t now = 0;
    size_t offset = 0;
};

void AtMark(void* context, const capture::Stream& stream, size_t mark) {
    auto* e = static_cast<Ends*>(context);
    if (mark == 1) {
        e->starts.push_back(e->now);
        return;
    }
    const capture::Cell& c = stream.screen().At(e->place.x, e->place.y);
    e->ends.push_back({static_cast<int>(c.bg.value >> 16 & 0xFF), {e->now, e->offset}});
}

// Reads the child's terminal at the link's rate, 5,000 bytes every 10 ms.
void ReadSlowly(pty_run::PtyChild* child, Ends* e) {
    capture::Stream stream(160, 50);
    stream.marks = {"\x1b[?2026l", "\x1b[?25l"};
    stream.onMark = AtMark;
    stream.context = e;
    const auto start = Clock::now();
    size_t fed = 0;
    for (int tick = 1; !child->Exited() && tick < 6000; ++tick) {
        size_t got = 0;
        while (got < 5000) {
            const size_t n = child->Read(5000 - got, 0);
            if (n == 0) break;
            got += n;
        }
        e->now = NowNs();
        for (size_t at = fed; at < child->output.size(); at += 256) {
            const size_t n = std::min<size_t>(256, child->output.size() - at);
            e->offset = at + n;
            stream.Feed(std::string_view(child->output).substr(at, n));
        }
        fed = child->output.size();
        std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * tick));
    }
    child->Finish(10);
}

// Frames begun a second, from the first frame (the whole picture) to the
// last; the first `hellos` are the program's own hiding of the cursor as
// it takes the terminal.
double FramesASecond(const std::vector<int64_t>& starts, size_t hellos) {
    if (starts.size() < hellos + 3) return 0;
    return static_cast<double>(starts.size() - hellos - 1) / (static_cast<double>(starts.back() - starts[hellos]) / 1e9);
}

void SlowLinkEnvironment() {
    ::setenv("COLORTERM", "truecolor", 1);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    TheWalk(kWalkFrames);
}

SlowLinkRun SlowLinkOnce() {
    int fds[2];
    SlowLinkRun run;
    if (::pipe(fds) != 0) return run;
    SlowLinkEnvironment();
    pty_run::PtyChild child(160, 50, [&] {
        ::close(fds[0]);
        ShowWalk(fds[1], kLinkFrames);
    });
    ::close(fds[1]);
    child.replies = "\x1b[?2026;2$y";
    Ends e;
    e.place = pc::PlaceInCells(160, 50, 0, 0);
    ReadSlowly(&child, &e);
    run.fps = FramesASecond(e.starts, 2);   // taken, then taken again once the queries are answered
    std::vector<int64_t> drawnAt(static_cast<size_t>(kLinkFrames), 0);
    Drawn d{};
    while (::read(fds[0], &d, sizeof d) == static_cast<ssize_t>(sizeof d))
        if (d.index >= 0 && d.index < kLinkFrames) drawnAt[static_cast<size_t>(d.index)] = d.ns;
    ::close(fds[0]);
    // Each frame's delay, and the time its own bytes take on the link.
    size_t previousEnd = 0;
    int lastIndex = -1;
    for (const auto& [mark, when] : e.ends) {
        int index = -1;   // the newest screen drawn with this mark
        for (int k = kLinkFrames - 1; k > lastIndex; --k)
            if ((k & 0xFF) == mark && drawnAt[static_cast<size_t>(k)] != 0 && drawnAt[static_cast<size_t>(k)] <= when.first) {
                index = k;
                break;
            }
        if (index < 0) continue;
        lastIndex = index;
        run.delayMs.push_back(static_cast<double>(when.first - drawnAt[static_cast<size_t>(index)]) / 1e6);
        run.floorMs.push_back(static_cast<double>(when.second - previousEnd) / kLinkBytesPerSecond * 1000);
        previousEnd = when.second;
    }
    return run;
}

// The floor over the same link: its frames a second.
double FloorOverSlowLink() {
    SlowLinkEnvironment();
    pty_run::PtyChild child(160, 50, [] { ::_exit(Floor(160, 50, false, kLinkFrames)); });
    Ends e;
    e.place = pc::PlaceInCells(160, 50, 0, 0);
    ReadSlowly(&child, &e);
    return FramesASecond(e.starts, 1);
}

void BM_SlowLink(benchmark::State& state) {
    std::vector<double> delay, floor, ratio, fps, floorFps, fpsRatio;
    for (auto _ : state) {
        for (int r = 0; r < kRuns; ++r) {
            const SlowLinkRun run = SlowLinkOnce();
            const double f = FloorOverSlowLink();
            if (run.delayMs.size() < 3 || f <= 0) continue;
            // Each run's median frame, skipping the first (a whole picture).
            std::vector<double> d(run.delayMs.begin() + 1, run.delayMs.end()), b(run.floorMs.begin() + 1, run.floorMs.end());
            std::sort(d.begin(), d.end());
            std::sort(b.begin(), b.end());
            delay.push_back(d[d.size() / 2]);
            floor.push_back(b[b.size() / 2]);
            ratio.push_back(d[d.size() / 2] / b[b.size() / 2]);
            fps.push_back(run.fps);
            floorFps.push_back(f);
            fpsRatio.push_back(run.fps / f);
        }
    }
    if (delay.empty()) {
        state.SkipWithError("no run completed");
        return;
    }
    Report(state, "fps", fps);
    Report(state, "floor_fps", floorFps);
    Report(state, "vs_floor", fpsRatio);
    Report(state, "delay_ms", delay);
    Report(state, "floor_delay_ms", floor);
    Report(state, "delay_vs_floor", ratio);
    state.counters["frame_ms"] = 1000.0 / 35;
    state.SetLabel("160x50, 24-bit, read at 500 KB/s; medians of runs");
}
BENCHMARK(BM_SlowLink)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
