// BlitToScreen of the 50x45 face, the copy made once per frame, against a
// floor measured in the same run: the same 45 rows copied with glibc memcpy
// (called through a pointer, so it is neither inlined nor merged).  Each
// iteration times 1000 blits and then 1000 floor copies.  Counters:
//   blit_ns   nanoseconds per blit
//   floor_ns  nanoseconds per floor copy
//   ratio     blit_ns / floor_ns (1 = as fast as memcpy row by row)

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "mazewalk/mazewalk.h"
#include "mazewalk/vga.h"
#include "platform/video.h"

namespace {

void* (*volatile libraryCopy)(void*, const void*, std::size_t) = std::memcpy;

constexpr int kRepeats = 1000;

void BM_BlitFace(benchmark::State& state) {
    pc::SetVideoMode(pc::kMode13h);
    videoMemory = pc::VideoMemory();
    std::vector<uint8_t> face(kFaceWidth * kFaceHeight);
    for (size_t i = 0; i < face.size(); ++i) face[i] = static_cast<uint8_t>(i * 7);
    double blitTotal = 0, floorTotal = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int r = 0; r < kRepeats; ++r) {
            BlitToScreen(face.data(), kFaceScreenX, kFaceScreenY, kFaceWidth, kFaceHeight);
            benchmark::ClobberMemory();
        }
        const auto t1 = Clock::now();
        auto* const copy = libraryCopy;
        for (int r = 0; r < kRepeats; ++r) {
            const uint8_t* src = face.data();
            uint8_t* dst = videoMemory + 320 * kFaceScreenY + kFaceScreenX;
            for (int row = 0; row < kFaceHeight; ++row, src += kFaceWidth, dst += 320) {
                copy(dst, src, kFaceWidth);
            }
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        const double blit = std::chrono::duration<double, std::nano>(t1 - t0).count();
        const double floor = std::chrono::duration<double, std::nano>(t2 - t1).count();
        blitTotal += blit;
        floorTotal += floor;
        state.SetIterationTime(blit * 1e-9);
    }
    const double n = static_cast<double>(state.iterations()) * kRepeats;
    state.counters["blit_ns"] = blitTotal / n;
    state.counters["floor_ns"] = floorTotal / n;
    state.counters["ratio"] = floorTotal > 0 ? blitTotal / floorTotal : 0;
}
BENCHMARK(BM_BlitFace)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
