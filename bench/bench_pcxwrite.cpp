// Saving the 640x480, 16-colour screen as a four-plane PCX file, against a
// floor: each iteration times one SaveScreenPcx of an egg-carton screen and
// then the same number of bytes written with fputc alone to the same kind of
// stream.  Counters:
//   bytes  the file's size
//   floor  the floor's time per iteration, in microseconds
//   ratio  save time / floor time (1 = no dearer than writing the bytes)
// The time column is SaveScreenPcx's own time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "patterngen/pcxwrite.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/testing.h"

namespace {

using Clock = std::chrono::steady_clock;

void OpenScreen() {
    pc::ProgramInfo program;
    program.name = "bench_pcxwrite";
    program.boundary = pc::Boundary::kKeyboardPoll;
    std::string error;
    if (!pc::PowerOnWith(program, {{"MAZEWALK_VIDEO", "headless"}}, &error)) std::abort();
    int driver = pc::kGraphicsVga;
    int mode = pc::kGraphicsVgaHigh;
    pc::initgraph(&driver, &mode, "");
    if (pc::graphresult() != 0) std::abort();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const double v = std::cos(x * 3.141592653589793 / 200) * std::cos(y * 3.141592653589793 / 200);
            pc::putpixel(x, y, static_cast<int>((v + 1.0) * 7.99));
        }
}

void BM_SaveScreenPcx(benchmark::State& state) {
    OpenScreen();
    pcxFile = std::tmpfile();
    if (pcxFile == nullptr) std::abort();
    long bytes = 0;
    double floorSeconds = 0.0;
    double saveSeconds = 0.0;
    for (auto _ : state) {
        std::rewind(pcxFile);
        const auto start = Clock::now();
        SaveScreenPcx();
        const auto saved = Clock::now();
        bytes = std::ftell(pcxFile);
        std::rewind(pcxFile);
        const auto floorStart = Clock::now();
        for (long i = 0; i < bytes; ++i) std::fputc(static_cast<int>(i & 0x7F), pcxFile);
        std::fflush(pcxFile);
        const auto floorEnd = Clock::now();
        const double save = std::chrono::duration<double>(saved - start).count();
        saveSeconds += save;
        floorSeconds += std::chrono::duration<double>(floorEnd - floorStart).count();
        state.SetIterationTime(save);
    }
    if (pcxWriteError != 0) state.SkipWithError("write error");
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["floor"] = floorSeconds / static_cast<double>(state.iterations()) * 1e6;
    state.counters["ratio"] = floorSeconds > 0 ? saveSeconds / floorSeconds : 0.0;
    std::fclose(pcxFile);
    pcxFile = nullptr;
    pc::closegraph();
    pc::PowerOff();
}

BENCHMARK(BM_SaveScreenPcx)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
