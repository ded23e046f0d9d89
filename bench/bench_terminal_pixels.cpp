// The terminal display's pixels: sixel and kitty pictures of a held-key
// walk (Up along the first room, then Left held: the view changes every
// frame) at 35 frames a second, against the floor, the same screens
// encoded whole every frame by the simplest direct encoder
// (pixels_floor.h), three runs each, interleaved:
//   BM_Pty*     the display's module in a child on a pseudo-terminal that
//               answers as xterm does (256 registers, 1000x1000, mode 1070)
//               and is read as fast as it comes, its cells of xterm's 6x13
//               pixels (sixel) or kitty's 9x18 (kitty): bytes a shown
//               frame (floor_bytes the floor's), cpu_ms the child's CPU
//               (user and system, all threads) a shown frame, floor_cpu_ms
//               the floor's; vs_floor is cpu over floor_cpu (lower is
//               better), bytes_vs_floor bytes over floor_bytes;
//   BM_Xterm*   mazewalk itself in xterm as a VT340 with 256 registers on a
//               virtual X server of the benchmark's own, through a relay of
//               this program that counts the frames xterm reads back from
//               it (frames a second over the walk: fps, floor_fps the
//               floor's in the same xterm; vs_floor fps over floor_fps,
//               higher is better).
// _min and _max are the least and the most of the runs (the plain figure
// the median).

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/pixels_floor.h"
#include "bench/terminal_walk.h"
#include "platform/display/backend.h"
#include "tests/terminal_pty.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWalkFrames = 210;   // six seconds at 35 a second
constexpr int kRuns = 3;
std::string self;

double CpuSeconds() {
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// Frames in a stream: each begins by hiding the cursor (taking the terminal
// hides it too, right after entering the alternate screen).
struct Counted {
    int frames = 0;
    size_t first = std::string::npos, end = 0;
};
Counted CountFrames(const std::string& out) {
    Counted c;
    for (size_t at = 0; (at = out.find("\x1b[?25l", at)) != std::string::npos; at += 6) {
        if (at >= 8 && out.compare(at - 8, 8, "\x1b[?1049h") == 0) continue;
        if (c.first == std::string::npos) c.first = at;
        ++c.frames;
    }
    const size_t left = out.rfind("\x1b[?1049l");
    c.end = left == std::string::npos || left < c.first ? out.size() : left;
    return c;
}

// Where the picture goes, worked out here: the largest 4:3 picture within
// the cells (less the last row, for sixel) and 1000 pixels.
struct Place {
    int col, row, cols, rows, width, height;
};
Place SixelPlace(int cols, int rows, int cw, int ch) {
    int w = std::min(cols * cw, 1000), h = w * 3 / 4;
    if (h > std::min((rows - 1) * ch, 1000)) h = std::min((rows - 1) * ch, 1000), w = h * 4 / 3;
    const int c = (w + cw - 1) / cw, r = (h + ch - 1) / ch;
    return {(cols - c) / 2, (rows - 1 - r) / 2, c, r, w, h};
}
Place KittyPlace(int cols, int rows, int cw, int ch) {
    int r = rows, c = (r * 4 * ch + 3 * cw / 2) / (3 * cw);
    if (c > cols) c = cols, r = std::min((c * 3 * cw + 2 * ch) / (4 * ch), rows);
    return {(cols - c) / 2, (rows - r) / 2, c, r, 0, 0};
}

void SetPixels(int fd, int cw, int ch) {
    winsize ws{};
    ::ioctl(fd, TIOCGWINSZ, &ws);
    ws.ws_xpixel = static_cast<unsigned short>(ws.ws_col * cw);
    ws.ws_ypixel = static_cast<unsigned short>(ws.ws_row * ch);
    ::ioctl(fd, TIOCSWINSZ, &ws);
}

// ---- on a pseudo-terminal -------------------------------------------------------

// In the child: the walk shown by the display's module (or written whole
// by the floor), paced at 35 a second; its CPU written to `report`.
[[noreturn]] void ShowOnPty(bool floor, const std::string& picture, int report) {
    const bool sixel = picture == "sixel";
    SetPixels(0, sixel ? 6 : 9, sixel ? 13 : 18);
    const Walk& walk = TheWalk(kWalkFrames);
    const double cpu0 = CpuSeconds();
    if (floor) {
        winsize ws{};
        ::ioctl(0, TIOCGWINSZ, &ws);
        const Place p = sixel ? SixelPlace(ws.ws_col, ws.ws_row, 6, 13) : KittyPlace(ws.ws_col, ws.ws_row, 9, 18);
        const std::string hello = "\x1b[?1049h\x1b[?25l\x1b[2J";
        if (::write(1, hello.data(), hello.size()) < 0) ::_exit(1);
        const auto start = Clock::now();
        for (int k = 0; k < kWalkFrames; ++k) {
            const uint8_t* screen = walk.screens[static_cast<size_t>(k)].data();
            const std::string frame = "\x1b[?25l" + (sixel ? pixels_floor::Sixel(screen, walk.palette, p.width, p.height, p.col, p.row)
                                                           : pixels_floor::Kitty(screen, walk.palette, p.col, p.row, p.cols, p.rows));
            for (size_t done = 0; done < frame.size();) {
                const ssize_t n = ::write(1, frame.data() + done, frame.size() - done);
                if (n <= 0) ::_exit(1);
                done += static_cast<size_t>(n);
            }
            std::this_thread::sleep_until(start + std::chrono::microseconds((k + 1) * 1'000'000 / 35));
        }
        if (::write(1, "\x1b[?1049l", 8) < 0) ::_exit(1);
    } else {
        void* module = ::dlopen(TERMINAL_MODULE, RTLD_NOW);
        if (module == nullptr) ::_exit(111);
        using Open = pc::Backend* (*)(const pc::BackendOptions&, std::string*);
        auto open = reinterpret_cast<Open>(::dlsym(module, "MazewalkOpenTerminal"));
        pc::BackendOptions options;
        options.fps = 35;
        options.name = "bench";
        options.terminalPicture = picture;
        std::string error;
        pc::Backend* display = open != nullptr ? open(options, &error) : nullptr;
        if (display == nullptr) ::_exit(112);
        uint8_t palette[256][3];
        std::memcpy(palette, walk.palette, sizeof palette);
        pc::ScreenView view{};
        for (int k = 0; k < kWalkFrames; ++k) {
            view = {0x13, 320, 200, walk.screens[static_cast<size_t>(k)].data(), palette, 256};
            std::vector<uint8_t> keys;
            bool closing = false;
            display->Frame(view, &keys, &closing);
        }
        display->LastScreen(view);
        delete display;
    }
    const double cpu = CpuSeconds() - cpu0;
    if (::write(report, &cpu, sizeof cpu) != static_cast<ssize_t>(sizeof cpu)) ::_exit(113);
    ::_exit(0);
}

struct PtyFigures {
    double bytes = 0, cpuMs = 0;
    bool ok = false;
};

PtyFigures OnPty(bool floor, const std::string& picture, int cols, int rows) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    pty_run::PtyChild child(cols, rows, [&] {
        ::close(fds[0]);
        ShowOnPty(floor, picture, fds[1]);
    });
    ::close(fds[1]);
    // As xterm answers: 256 registers, 1000x1000, mode 1070 set.
    child.replies = "\x1b[?1;0;256S\x1b[?2;0;1000;1000S\x1b[?1070;1$y";
    const int status = child.Finish(120);
    double cpu = 0;
    const bool said = ::read(fds[0], &cpu, sizeof cpu) == static_cast<ssize_t>(sizeof cpu);
    ::close(fds[0]);
    const Counted c = CountFrames(child.output);
    if (status != 0 || !said || c.frames == 0) return {};
    return {static_cast<double>(c.end - c.first) / c.frames, cpu * 1000 / c.frames, true};
}

void Report(benchmark::State& state, const std::string& name, std::vector<double> v) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    state.counters[name] = v[v.size() / 2];
    state.counters[name + "_min"] = v.front();
    state.counters[name + "_max"] = v.back();
}

void Pty(benchmark::State& state, const std::string& picture, int cols, int rows) {
    TheWalk(kWalkFrames);   // drawn once, before the children
    std::vector<double> bytes, cpu, fbytes, fcpu, ratio, bratio;
    for (auto _ : state) {
        for (int r = 0; r < kRuns; ++r) {
            const PtyFigures a = OnPty(false, picture, cols, rows);
            const PtyFigures b = OnPty(true, picture, cols, rows);
            if (!a.ok || !b.ok) continue;
            bytes.push_back(a.bytes), cpu.push_back(a.cpuMs), fbytes.push_back(b.bytes), fcpu.push_back(b.cpuMs);
            ratio.push_back(a.cpuMs / b.cpuMs);
            bratio.push_back(a.bytes / b.bytes);
        }
    }
    if (bytes.empty()) {
        state.SkipWithError("no run completed");
        return;
    }
    Report(state, "bytes", bytes);
    Report(state, "floor_bytes", fbytes);
    Report(state, "cpu_ms", cpu);
    Report(state, "floor_cpu_ms", fcpu);
    Report(state, "vs_floor", ratio);
    Report(state, "bytes_vs_floor", bratio);
    state.SetLabel(picture + " " + std::to_string(cols) + "x" + std::to_string(rows) + ", " + std::to_string(bytes.size()) + " runs");
}

void BM_PtySixel100x30(benchmark::State& s) { Pty(s, "sixel", 100, 30); }
void BM_PtySixel200x64(benchmark::State& s) { Pty(s, "sixel", 200, 64); }
void BM_PtyKitty100x30(benchmark::State& s) { Pty(s, "kitty", 100, 30); }
void BM_PtyKitty200x64(benchmark::State& s) { Pty(s, "kitty", 200, 64); }
BENCHMARK(BM_PtySixel100x30)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PtySixel200x64)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PtyKitty100x30)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PtyKitty200x64)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

#include "bench/xterm_relay.h"

int main(int argc, char** argv) {
    self = argv[0];
    char resolved[4096];
    if (::realpath(argv[0], resolved) != nullptr) self = resolved;
    if (argc >= 4 && std::strcmp(argv[1], "--relay") == 0 && std::strcmp(argv[3], "--") == 0)
        return Relay(argv[2], argv + 4);
    if (argc == 2 && std::strcmp(argv[1], "--floor-in-xterm") == 0) return FloorInXterm();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
