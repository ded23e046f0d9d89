// What the terminal display costs per frame of a walk through the default
// maze (Up held down the first corridor, then a turn), in a 160x50 terminal
// with cells twice as tall as wide, in 24-bit and in 256 colours:
//   bytes_per_frame  the escapes written for the cells that changed;
//   floor_bytes      the UTF-8 characters of those cells alone, what any
//                    cell-based update must send (vs_floor_bytes: the ratio);
//   full_bytes       a whole redraw of the picture, for comparison;
//   cpu_ns           CPU time (all threads) of the whole frame: the screen
//                    through the palette, Chafa's conversion, the cells read
//                    out, the diff and the escapes;
//   floor_cpu_ns     Chafa's conversion alone of the bands of rows whose part
//                    of the picture changed, measured in the same loop
//                    (vs_floor_cpu: the ratio);
//   whole_cpu_ns     Chafa's conversion of the whole picture, for comparison.

#include <benchmark/benchmark.h>
#include <chafa.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "mazewalk/raycast.h"
#include "mazewalk/tables.h"
#include "mazewalk/vga.h"
#include "bench/default_viewer.h"
#include "platform/display/terminal/terminal_cells.h"
#include "platform/video.h"

namespace {

struct Walk {
    std::vector<std::vector<uint8_t>> screens;
    uint8_t palette[256][3] = {};
};

// The screens of the walk, drawn once.
const Walk& TheWalk() {
    static Walk walk;
    if (!walk.screens.empty()) return walk;
    StartDefaultViewer("bench_terminal");
    playerX = 96;
    playerY = 96;
    playerAngle = 0;
    for (int i = 0; i < 60; ++i) {
        if (i < 36) playerX = static_cast<WorldCoord>(playerX + 8);   // down the corridor
        else playerAngle = static_cast<Angle>((playerAngle + 24) % 1440);   // turning
        SetViewAngle(playerAngle);
        RenderView();
        walk.screens.emplace_back(pc::VideoMemory(), pc::VideoMemory() + 320 * 200);
    }
    for (int i = 0; i < 256; ++i) {
        const auto rgb = pc::DacRegister(i);
        for (int k = 0; k < 3; ++k) walk.palette[i][k] = static_cast<uint8_t>((rgb[k] * 255 + 31) / 63);
    }
    return walk;
}

double CpuNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Chafa's conversion alone, configured as the display configures it (cells
// of the display's default 8x16 pixels).
ChafaCanvas* FloorCanvas(int cols, int rows, pc::CellColours colours) {
    return static_cast<ChafaCanvas*>(pc::NewCellConverter(cols, rows, colours, pc::PictureProtocol::kSymbols, 8, 16));
}

size_t Utf8Bytes(uint32_t ch) { return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4; }

void TerminalFrame(benchmark::State& state, pc::CellColours colours) {
    const Walk& walk = TheWalk();
    const pc::CellPlace place = pc::PlacePicture(160, 50, 0, 0);
    pc::CellCanvas canvas;
    canvas.Configure(place.cols, place.rows, colours);
    std::vector<ChafaCanvas*> floor;
    for (int r0 = 0; r0 < place.rows; r0 += pc::kBandRows)
        floor.push_back(FloorCanvas(place.cols, std::min(pc::kBandRows, place.rows - r0), colours));
    ChafaCanvas* whole = FloorCanvas(place.cols, place.rows, colours);
    std::vector<uint8_t> rgb(320 * 200 * 3), lastRgb;
    double wholeCpu = 0;

    std::vector<pc::TerminalCell> shown, previous;
    double cpu = 0, floorCpu = 0;
    size_t bytes = 0, floorBytes = 0, fullBytes = 0, frames = 0;
    size_t i = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& screen = walk.screens[i++ % walk.screens.size()];
        // The floor: the picture in RGB (made outside the timing) converted.
        for (size_t p = 0; p < screen.size(); ++p) std::memcpy(&rgb[p * 3], walk.palette[screen[p]], 3);
        double t = CpuNow();
        for (size_t b = 0; b < floor.size(); ++b) {
            const int r0 = static_cast<int>(b) * pc::kBandRows;
            const int y0 = pc::BandSourceRow(r0, place.rows, 200);
            const int y1 = std::max(pc::BandSourceRow(std::min(r0 + pc::kBandRows, place.rows), place.rows, 200), y0 + 1);
            const size_t at = static_cast<size_t>(y0) * 960, span = static_cast<size_t>(y1 - y0) * 960;
            if (lastRgb.size() == rgb.size() && std::memcmp(&rgb[at], &lastRgb[at], span) == 0) continue;
            chafa_canvas_draw_all_pixels(floor[b], CHAFA_PIXEL_RGB8, &rgb[at], 320, y1 - y0, 960);
        }
        floorCpu += CpuNow() - t;
        lastRgb = rgb;
        t = CpuNow();
        chafa_canvas_draw_all_pixels(whole, CHAFA_PIXEL_RGB8, rgb.data(), 320, 200, 960);
        wholeCpu += CpuNow() - t;

        const pc::ScreenView view{0x13, 320, 200, screen.data(), walk.palette, 256};
        std::string out;
        t = CpuNow();
        canvas.Draw(view);
        previous = shown;
        pc::AppendCellChanges(&shown, canvas.cells(), place, colours, &out);
        cpu += CpuNow() - t;
        benchmark::DoNotOptimize(out.data());

        if (previous.size() == shown.size()) {   // the first frame is a whole redraw: not counted
            ++frames;
            bytes += out.size();
            for (size_t c = 0; c < shown.size(); ++c)
                if (!(shown[c] == previous[c])) floorBytes += Utf8Bytes(shown[c].ch);
            std::vector<pc::TerminalCell> none;
            std::string all;
            pc::AppendCellChanges(&none, shown, place, colours, &all);
            fullBytes += all.size();
        }
    }
    for (ChafaCanvas* c : floor) chafa_canvas_unref(c);
    chafa_canvas_unref(whole);
    const double n = static_cast<double>(state.iterations());
    const double f = static_cast<double>(frames > 0 ? frames : 1);
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / f;
    state.counters["floor_bytes"] = static_cast<double>(floorBytes) / f;
    state.counters["vs_floor_bytes"] = floorBytes > 0 ? static_cast<double>(bytes) / static_cast<double>(floorBytes) : 0;
    state.counters["full_bytes"] = static_cast<double>(fullBytes) / f;
    state.counters["cpu_ns"] = cpu / n;
    state.counters["floor_cpu_ns"] = floorCpu / n;
    state.counters["vs_floor_cpu"] = floorCpu > 0 ? cpu / floorCpu : 0;
    state.counters["whole_cpu_ns"] = wholeCpu / n;
    state.SetLabel(colours == pc::CellColours::kTrueColour ? "24-bit colour, 133x50 cells"
                                                           : "256 colours, 133x50 cells");
}

void BM_TerminalFrameTrueColour(benchmark::State& state) {
    TerminalFrame(state, pc::CellColours::kTrueColour);
}
void BM_TerminalFrame256(benchmark::State& state) { TerminalFrame(state, pc::CellColours::kIndexed240); }

BENCHMARK(BM_TerminalFrameTrueColour)->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalFrame256)->Iterations(120)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
