// What the terminal display's cells cost per frame of a walk through the
// default maze (Up held down the first corridor, then turning), at 160x50
// and 240x70 cells twice as tall as wide, in 24-bit and in 256 colours,
// against the half-block floor (halfblock_floor.h) fed the same screens in
// the same loop:
//   cpu_ns           CPU time (all threads) of a frame: the screen through
//                    the palette, sampled, the changed cells converted by
//                    Chafa, read out, diffed and written as escapes;
//   floor_cpu_ns     the floor's frame (vs_floor: the ratio, 1.0 would be
//                    no dearer than the simplest direct renderer);
//   bytes_per_frame  our escapes, floor_bytes the floor's (bytes_ratio);
//   converted_cells  the cells Chafa converted (not of one colour, and not
//                    met before), of all_cells.
// And how near the 256-colour cells come to the picture: the mean colour
// difference (CIE76 delta E, 2.3 is a just-noticeable one) between the
// screen and its cells drawn back with the xterm palette: lab_error with
// the cells' colours the nearest of the palette in CIELAB (as the display
// does), rgb_error with Chafa's choice by RGB distance (as it did before),
// din99d_error with Chafa's choice in DIN99d; the floor is every pixel in
// the nearest of the 240 colours (vs_floor: lab_error over it).

#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bench/halfblock_floor.h"
#include "bench/terminal_walk.h"
#include "platform/display/terminal/terminal_cells.h"
#include "tools/terminal_capture.h"

namespace {

double CpuNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

void Cells(benchmark::State& state, pc::CellColours colours, int termCols, int termRows) {
    const Walk& walk = TheWalk();
    const pc::CellPlace place = pc::PlaceInCells(termCols, termRows, 0, 0);
    const bool trueColour = colours == pc::CellColours::kTrueColour;
    pc::CellCanvas canvas;
    canvas.Configure(place.cols, place.rows, colours);
    halfblock::Renderer floor(place.cols, place.rows, trueColour);
    std::vector<pc::TerminalCell> shown;
    double cpu = 0, floorCpu = 0;
    size_t bytes = 0, floorBytes = 0, converted = 0, frames = 0;
    size_t i = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& screen = walk.screens[i++ % walk.screens.size()];
        const pc::ScreenView view{0x13, 320, 200, screen.data(), walk.palette, 256};
        std::string out, floorOut;
        double t = CpuNow();
        canvas.Draw(view);
        pc::AppendCellChanges(&shown, canvas.cells(), place, colours, &out);
        cpu += CpuNow() - t;
        t = CpuNow();
        floor.Frame(screen.data(), 320, 200, walk.palette, place.x, place.y, &floorOut);
        floorCpu += CpuNow() - t;
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(floorOut.data());
        if (i > 1) {   // the first frame is a whole redraw: not counted
            ++frames;
            bytes += out.size();
            floorBytes += floorOut.size();
            converted += canvas.converted();
        }
    }
    const double n = static_cast<double>(state.iterations());
    const double f = static_cast<double>(frames > 0 ? frames : 1);
    state.counters["cpu_ns"] = cpu / n;
    state.counters["floor_cpu_ns"] = floorCpu / n;
    state.counters["vs_floor"] = floorCpu > 0 ? cpu / floorCpu : 0;
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / f;
    state.counters["floor_bytes"] = static_cast<double>(floorBytes) / f;
    state.counters["bytes_ratio"] = floorBytes > 0 ? static_cast<double>(bytes) / static_cast<double>(floorBytes) : 0;
    state.counters["converted_cells"] = static_cast<double>(converted) / f;
    state.counters["all_cells"] = static_cast<double>(place.cols * place.rows);
    state.SetLabel(std::string(trueColour ? "24-bit" : "256 colours") + ", " + std::to_string(termCols) + "x" +
                   std::to_string(termRows) + " terminal");
}

// ---- colours -------------------------------------------------------------------

struct Lab {
    double l, a, b;
};

Lab ToLab(uint32_t rgb) {
    auto linear = [](double c) {
        c /= 255;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(rgb >> 16 & 0xFF), g = linear(rgb >> 8 & 0xFF), b = linear(rgb & 0xFF);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double DeltaE(const Lab& p, const Lab& q) {
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

uint32_t Packed(const uint8_t* c) { return uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2]; }

// The mean delta E between the screen and the cells drawn back, 8x16
// pixels a cell, each pixel against the screen's pixel under it.
double CellError(const Walk& walk, const std::vector<uint8_t>& screen, const pc::CellPlace& place,
                 pc::ColourSpace space) {
    pc::CellCanvas canvas;
    canvas.Configure(place.cols, place.rows, pc::CellColours::kIndexed240, pc::PictureProtocol::kSymbols, 0, 0,
                     pc::CellSymbols::kBlocks, space);
    canvas.Draw({0x13, 320, 200, screen.data(), walk.palette, 256});
    double sum = 0;
    size_t count = 0;
    for (int r = 0; r < place.rows; ++r) {
        for (int c = 0; c < place.cols; ++c) {
            const pc::TerminalCell& cell = canvas.cells()[static_cast<size_t>(r) * static_cast<size_t>(place.cols) + static_cast<size_t>(c)];
            const Lab fg = ToLab(pc::Indexed240Rgb(cell.fg));
            const Lab bg = ToLab(pc::Indexed240Rgb(cell.bg));
            for (int py = 0; py < 16; ++py) {
                for (int px = 0; px < 8; ++px) {
                    const double fx = (px + 0.5) / 8, fy = (py + 0.5) / 16;
                    const int sx = static_cast<int>((c + fx) * 320 / place.cols);
                    const int sy = static_cast<int>((r + fy) * 200 / place.rows);
                    const Lab want = ToLab(Packed(walk.palette[screen[static_cast<size_t>(sy) * 320 + static_cast<size_t>(sx)]]));
                    sum += DeltaE(want, capture::Coverage(cell.ch, fx, fy) >= 0.5 ? fg : bg);
                    ++count;
                }
            }
        }
    }
    return sum / static_cast<double>(count);
}

// Every pixel in the nearest of the 240 colours: no cell can do better.
double NearestError(const Walk& walk, const std::vector<uint8_t>& screen) {
    double best[256];
    for (int i = 0; i < 256; ++i) {
        const Lab want = ToLab(Packed(walk.palette[i]));
        best[i] = 1e9;
        for (int k = 16; k < 256; ++k)
            best[i] = std::min(best[i], DeltaE(want, ToLab(pc::Indexed240Rgb(k))));
    }
    double sum = 0;
    for (uint8_t p : screen) sum += best[p];
    return sum / static_cast<double>(screen.size());
}

void BM_Colours256Error(benchmark::State& state) {
    const Walk& walk = TheWalk();
    const pc::CellPlace place = pc::PlaceInCells(160, 50, 0, 0);
    double perceptual = 0, rgb = 0, din99d = 0, floor = 0;
    int n = 0;
    for (auto _ : state) {
        for (size_t s = 0; s < walk.screens.size(); s += 10, ++n) {
            perceptual += CellError(walk, walk.screens[s], place, pc::ColourSpace::kPerceptual);
            rgb += CellError(walk, walk.screens[s], place, pc::ColourSpace::kRgb);
            din99d += CellError(walk, walk.screens[s], place, pc::ColourSpace::kDin99d);
            floor += NearestError(walk, walk.screens[s]);
        }
    }
    state.counters["lab_error"] = perceptual / n;
    state.counters["rgb_error"] = rgb / n;
    state.counters["din99d_error"] = din99d / n;
    state.counters["floor_error"] = floor / n;
    state.counters["vs_floor"] = floor > 0 ? perceptual / floor : 0;
    state.SetLabel("mean delta E of the 256-colour cells, 160x50");
}

void BM_CellsTrueColour160x50(benchmark::State& s) { Cells(s, pc::CellColours::kTrueColour, 160, 50); }
void BM_Cells256_160x50(benchmark::State& s) { Cells(s, pc::CellColours::kIndexed240, 160, 50); }
void BM_CellsTrueColour240x70(benchmark::State& s) { Cells(s, pc::CellColours::kTrueColour, 240, 70); }
void BM_Cells256_240x70(benchmark::State& s) { Cells(s, pc::CellColours::kIndexed240, 240, 70); }

// Each screen of the walk once: a screen met again would cost nothing.
BENCHMARK(BM_CellsTrueColour160x50)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cells256_160x50)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellsTrueColour240x70)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cells256_240x70)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Colours256Error)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
