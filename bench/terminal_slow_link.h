// The terminal display over a slow link, for bench_terminal_tmux.cpp: the
// display's module in a child on a pseudo-terminal shows the walk at 35
// frames a second, each screen marked in its top left corner with its
// number (a colour of its own), and says through a pipe when it drew each;
// the benchmark reads the terminal at 500 KB/s and notes when the last byte
// of each frame (the end of its synchronized update) was read.
#pragma once

#include "tests/terminal_module.h"

namespace {

constexpr double kLinkBytesPerSecond = 500'000;

struct Drawn {
    int32_t index;
    int64_t ns;
};

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void ShowWalk(int pipeOut, int frames) {
    pc::Backend* display = pty_run::OpenTerminalModule(TERMINAL_MODULE, "slow");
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
    std::vector<double> delayMs, floorMs;
};

struct Ends {
    pc::CellPlace place;
    size_t bytesBefore = 0;       // of the stream when the frame ended
    std::vector<std::pair<int, std::pair<int64_t, size_t>>> ends;   // marker, read time, stream offset
    int64_t now = 0;
    size_t offset = 0;
};

void AtEnd(void* context, const capture::Stream& stream, size_t) {
    auto* e = static_cast<Ends*>(context);
    const capture::Cell& c = stream.screen().At(e->place.x, e->place.y);
    e->ends.push_back({static_cast<int>(c.bg.value >> 16 & 0xFF), {e->now, e->offset}});
}

SlowLinkRun SlowLinkOnce() {
    int fds[2];
    SlowLinkRun run;
    if (::pipe(fds) != 0) return run;
    ::setenv("COLORTERM", "truecolor", 1);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    TheWalk(kWalkFrames);
    const int frames = 140;
    pty_run::PtyChild child(160, 50, [&] {
        ::close(fds[0]);
        ShowWalk(fds[1], frames);
    });
    ::close(fds[1]);
    child.replies = "\x1b[?2026;2$y";
    Ends e;
    e.place = pc::PlaceInCells(160, 50, 0, 0);
    capture::Stream stream(160, 50);
    stream.marks = {"\x1b[?2026l"};
    stream.onMark = AtEnd;
    stream.context = &e;
    // 5,000 bytes every 10 ms.
    const auto start = Clock::now();
    size_t fed = 0;
    for (int tick = 1; !child.Exited() && tick < 6000; ++tick) {
        size_t got = 0;
        while (got < 5000) {
            const size_t n = child.Read(5000 - got, 0);
            if (n == 0) break;
            got += n;
        }
        e.now = NowNs();
        for (size_t at = fed; at < child.output.size(); at += 256) {
            const size_t n = std::min<size_t>(256, child.output.size() - at);
            e.offset = at + n;
            stream.Feed(std::string_view(child.output).substr(at, n));
        }
        fed = child.output.size();
        std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * tick));
    }
    child.Finish(10);
    std::vector<int64_t> drawnAt(static_cast<size_t>(frames), 0);
    Drawn d{};
    while (::read(fds[0], &d, sizeof d) == static_cast<ssize_t>(sizeof d))
        if (d.index >= 0 && d.index < frames) drawnAt[static_cast<size_t>(d.index)] = d.ns;
    ::close(fds[0]);
    // Each frame's delay, and the time its own bytes take on the link.
    size_t previousEnd = 0;
    int lastIndex = -1;
    for (const auto& [mark, when] : e.ends) {
        int index = -1;   // the newest screen drawn with this mark
        for (int k = frames - 1; k > lastIndex; --k)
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

void BM_SlowLink(benchmark::State& state) {
    std::vector<double> delay, floor, ratio;
    for (auto _ : state) {
        for (int r = 0; r < kRuns; ++r) {
            const SlowLinkRun run = SlowLinkOnce();
            if (run.delayMs.size() < 3) continue;
            // Each run's median frame, skipping the first (a whole picture).
            std::vector<double> d(run.delayMs.begin() + 1, run.delayMs.end()), f(run.floorMs.begin() + 1, run.floorMs.end());
            std::sort(d.begin(), d.end());
            std::sort(f.begin(), f.end());
            delay.push_back(d[d.size() / 2]);
            floor.push_back(f[f.size() / 2]);
            ratio.push_back(d[d.size() / 2] / f[f.size() / 2]);
        }
    }
    if (delay.empty()) {
        state.SkipWithError("no run completed");
        return;
    }
    Report(state, "delay_ms", delay);
    Report(state, "floor_delay_ms", floor);
    Report(state, "vs_floor", ratio);
    state.counters["frame_ms"] = 1000.0 / 35;
    state.SetLabel("160x50, 24-bit, read at 500 KB/s; medians of runs");
}
BENCHMARK(BM_SlowLink)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
