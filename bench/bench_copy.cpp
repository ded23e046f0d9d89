// copybench's runs against a floor: each iteration times one run of a copy
// routine (256 copies of 51200 bytes) and then the same 256 copies made with
// glibc memcpy from the same source into a system block, both with the
// stand-in PC's fine tick count, as the program times its runs.  Counters:
//   fps         the run's frame rate, 4659.2 / ticks, as the program reports it
//   memcpy_fps  the floor's frame rate, measured the same way in the same run
//   ratio       fps / memcpy_fps (1 = as fast as memcpy)
// The time column is the copy routine's own time per run.
//
// Unlike the program, the source block is filled first, so that its reads
// come from real memory and not from the kernel's shared zero page.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "copybench/copy.h"
#include "copybench/report.h"
#include "platform/clock.h"
#include "platform/video.h"

namespace {

struct Blocks {
    uint8_t* source;
    uint8_t* system;
};

const Blocks& TheBlocks() {
    static const Blocks blocks = [] {
        Blocks b{static_cast<uint8_t*>(std::malloc(kBlockBytes)),
                 static_cast<uint8_t*>(std::malloc(kBlockBytes))};
        if (b.source == nullptr || b.system == nullptr) std::abort();
        for (int i = 0; i < kBlockBytes; ++i) b.source[i] = static_cast<uint8_t>(i * 131 + i / 251);
        std::memset(b.system, 0, kBlockBytes);
        return b;
    }();
    return blocks;
}

// The floor: the same 256 copies with the C library's memcpy (called
// through a pointer, so that the compiler can neither inline nor merge them).
void* (*volatile libraryCopy)(void*, const void*, std::size_t) = std::memcpy;

void MemcpyFrames(uint8_t* destination, const uint8_t* source) {
    auto* const copy = libraryCopy;
    for (int frame = 0; frame < kFrames; ++frame) {
        copy(destination, source, kCopyBytes);
        benchmark::ClobberMemory();
    }
}

struct RunInfo {
    void (*copy)();
    bool video;
};

const RunInfo kRunInfo[kRuns] = {
    {CopyBytes, true},  {CopyWords, true},  {CopyDwords, true},
    {CopyBytes, false}, {CopyWords, false}, {CopyDwords, false},
};

void BM_Run(benchmark::State& state, int which) {
    const Blocks& blocks = TheBlocks();
    const RunInfo& run = kRunInfo[which];
    buf1 = blocks.source;
    double runTicks = 0.0;
    double floorTicks = 0.0;
    for (auto _ : state) {
        buf2 = run.video ? pc::VideoMemory() : blocks.system;
        const double start = pc::FineTicks();
        run.copy();
        const double end = pc::FineTicks();
        MemcpyFrames(blocks.system, blocks.source);
        const double floorEnd = pc::FineTicks();
        runTicks += end - start;
        floorTicks += floorEnd - end;
        state.SetIterationTime((end - start) / pc::kTicksPerSecond);
    }
    const double iterations = static_cast<double>(state.iterations());
    const double fps = FrameRate(runTicks / iterations);
    const double floorFps = FrameRate(floorTicks / iterations);
    state.counters["fps"] = fps;
    state.counters["memcpy_fps"] = floorFps;
    state.counters["ratio"] = fps / floorFps;
    state.SetBytesProcessed(state.iterations() * int64_t{kFrames} * kCopyBytes);
    buf1 = nullptr;
    buf2 = nullptr;
}

const char* const kRunNames[kRuns] = {"video_bytes",  "video_words",  "video_dwords",
                                      "system_bytes", "system_words", "system_dwords"};

[[maybe_unused]] const bool registered = [] {
    for (int run = 0; run < kRuns; ++run)
        benchmark::RegisterBenchmark((std::string("BM_Run/") + kRunNames[run]).c_str(), BM_Run,
                                     run)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
