// What the terminal display's cells cost per frame of a walk through the
// default maze (Up held down the first corridor, then turning), in
// terminals of 80x24, 160x50, 240x70 and 320x100 cells twice as tall as
// wide, in 24-bit and in 256 colours, against the half-block floor
// (halfblock_floor.h) fed the same screens in the same loop:
//   cpu_ns           CPU time of a frame: the changed cells found, fitted
//                    (or taken from the memo), coloured, and written as
//                    escapes;
//   floor_cpu_ns     the floor's frame (vs_floor: the ratio, 1.0 would be
//                    no dearer than the simplest direct renderer);
//   bytes_per_frame  our escapes, floor_bytes the floor's (bytes_ratio);
//   converted_cells  the cells fitted afresh (of more than one colour, and
//                    not met before), of all_cells.
// And how near the cells come to the screen (terminal_likeness.h: the mean
// delta E pixel by pixel, pane_, and blurred to the cell size, blurred_),
// over every tenth screen of the walk at 160x50 and 240x70, against
// today's cells (Chafa's, as the display drew them before) and the
// half-block floor's; each ratio ours over today's, below 1.0 nearer:
//   BM_Likeness24   in 24-bit colour: vs_peer pixel by pixel,
//                   vs_peer_blurred blurred;
//   BM_Likeness256  in 256 colours: ours dithered (the display's), ours
//                   with each colour the nearest (undithered_), today's
//                   nearest-colour cells (each colour the nearest in
//                   CIELAB) the floor, vs_floor blurred, vs_floor_pane
//                   pixel by pixel; and, as the reference no undithered
//                   cell can beat pixel by pixel, every pixel in its
//                   nearest colour (nearest_pane).

#include <benchmark/benchmark.h>
#include <time.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/halfblock_floor.h"
#include "bench/terminal_likeness.h"
#include "bench/terminal_walk.h"
#include "platform/display/terminal/terminal_cells.h"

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
    std::string out, floorOut;
    for (auto _ : state) {
        const std::vector<uint8_t>& screen = walk.screens[i++ % walk.screens.size()];
        const pc::ScreenView view{0x13, 320, 200, screen.data(), walk.palette, 256};
        out.clear();
        floorOut.clear();
        double t = CpuNow();
        canvas.Draw(view);
        pc::AppendCellChanges(&shown, canvas.cells(), place, colours, pc::CellSymbols::kBlocks, &out);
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

// ---- likeness ------------------------------------------------------------------

std::vector<pc::TerminalCell> Ours(const likeness::Screen& s, const pc::CellPlace& place, pc::CellColours colours,
                                   pc::CellDither dither) {
    pc::CellCanvas canvas;
    canvas.Configure(place.cols, place.rows, colours, pc::CellSymbols::kBlocks, dither);
    canvas.Draw({0x13, 320, 200, s.pixels, s.palette, 256});
    return canvas.cells();
}

std::vector<pc::TerminalCell> HalfBlocks(const likeness::Screen& s, const pc::CellPlace& place, bool trueColour) {
    uint32_t colour[256];
    for (int i = 0; i < 256; ++i) {
        const uint32_t rgb = likeness::Packed(s.palette[i]);
        colour[i] = trueColour ? rgb : static_cast<uint32_t>(halfblock::Nearest256(rgb));
    }
    std::vector<pc::TerminalCell> cells;
    for (int r = 0; r < place.rows; ++r)
        for (int c = 0; c < place.cols; ++c) {
            const halfblock::Cell h = halfblock::CellAt(s.pixels, 320, 200, colour, place.cols, place.rows, c, r);
            cells.push_back({0x2580, static_cast<int32_t>(h.top), static_cast<int32_t>(h.bottom)});
        }
    return cells;
}

// Every pixel in its nearest colour, pixel by pixel.
double NearestPane(const likeness::Screen& s) {
    double best[256];
    for (int i = 0; i < 256; ++i) {
        const pc::Lab want = pc::ToLab(likeness::Packed(s.palette[i]));
        best[i] = 1e9;
        for (int k = 16; k < 256; ++k) best[i] = std::min(best[i], static_cast<double>(pc::DeltaE(want, pc::ToLab(pc::Indexed240Rgb(k)))));
    }
    double sum = 0;
    for (size_t p = 0; p < 320 * 200; ++p) sum += best[s.pixels[p]];
    return sum / (320 * 200);
}

struct Sums {
    double pane = 0, blurred = 0;
    void Add(const likeness::Errors& e) { pane += e.pane, blurred += e.blurred; }
};

void Likeness(benchmark::State& state, pc::CellColours colours) {
    const Walk& walk = TheWalk();
    const bool trueColour = colours == pc::CellColours::kTrueColour;
    Sums ours, undithered, today, floor;
    double nearest = 0;
    int n = 0;
    for (auto _ : state) {
        for (const auto& [cols, rows] : {std::pair{160, 50}, std::pair{240, 70}}) {
            const pc::CellPlace place = pc::PlaceInCells(cols, rows, 0, 0);
            for (size_t k = 0; k < walk.screens.size(); k += 10, ++n) {
                const likeness::Screen s{walk.screens[k].data(), walk.palette};
                ours.Add(likeness::Measure(s, Ours(s, place, colours, pc::CellDither::kOrdered), place, colours));
                today.Add(likeness::Measure(s, likeness::ChafaCells(s, place, colours), place, colours));
                floor.Add(likeness::Measure(s, HalfBlocks(s, place, trueColour), place, colours));
                if (!trueColour) {
                    undithered.Add(likeness::Measure(s, Ours(s, place, colours, pc::CellDither::kNone), place, colours));
                    nearest += NearestPane(s);
                }
            }
        }
    }
    auto report = [&](const char* name, const Sums& v) {
        state.counters[std::string(name) + "pane"] = v.pane / n;
        state.counters[std::string(name) + "blurred"] = v.blurred / n;
    };
    report("", ours);
    report("today_", today);
    report("floor_", floor);
    // In 24 bits today's cells are the peer, pixel by pixel; in 256
    // colours they are the floor, blurred (how a dither is judged).
    state.counters[trueColour ? "vs_peer" : "vs_floor_pane"] = ours.pane / today.pane;
    state.counters[trueColour ? "vs_peer_blurred" : "vs_floor"] = ours.blurred / today.blurred;
    if (!trueColour) {
        report("undithered_", undithered);
        state.counters["nearest_pane"] = nearest / n;
    }
    state.SetLabel(std::string("mean delta E, ") + (trueColour ? "24-bit" : "256 colours") + ", 160x50 and 240x70");
}

void BM_Likeness24(benchmark::State& s) { Likeness(s, pc::CellColours::kTrueColour); }
void BM_Likeness256(benchmark::State& s) { Likeness(s, pc::CellColours::kIndexed240); }

void BM_CellsTrueColour80x24(benchmark::State& s) { Cells(s, pc::CellColours::kTrueColour, 80, 24); }
void BM_CellsTrueColour160x50(benchmark::State& s) { Cells(s, pc::CellColours::kTrueColour, 160, 50); }
void BM_CellsTrueColour240x70(benchmark::State& s) { Cells(s, pc::CellColours::kTrueColour, 240, 70); }
void BM_CellsTrueColour320x100(benchmark::State& s) { Cells(s, pc::CellColours::kTrueColour, 320, 100); }
void BM_Cells256_160x50(benchmark::State& s) { Cells(s, pc::CellColours::kIndexed240, 160, 50); }
void BM_Cells256_240x70(benchmark::State& s) { Cells(s, pc::CellColours::kIndexed240, 240, 70); }

// Each screen of the walk once: a screen met again would cost nothing.
BENCHMARK(BM_CellsTrueColour80x24)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellsTrueColour160x50)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellsTrueColour240x70)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellsTrueColour320x100)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cells256_160x50)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cells256_240x70)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Likeness24)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Likeness256)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
