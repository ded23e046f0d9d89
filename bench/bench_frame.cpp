// One whole frame of the viewer (RenderView: 240 rays cast, the view drawn
// and copied to the screen, the face copied beside it), from several places
// in the default maze and in an open room, next to a floor measured in the
// same run from three parts that any frame must pay for:
//   (a) filling the 28800-byte view and copying it into the 320-byte-stride
//       screen;
//   (b) the bare grid walks of the same 480 rays, recording nothing;
//   (c) 28800 texel reads from a 4096-byte picture, each stored to the view
//       down a column, as the texture columns are drawn.
// The counter "vs_floor" of the frame benchmarks is frame time / (a + b + c),
// with the floor parts timed just before, in the same process.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bare_walks.h"
#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "mazewalk/raycast.h"
#include "mazewalk/tables.h"
#include "platform/video.h"

namespace {

struct Place {
    WorldCoord x, y;
    Angle angle;
};

// Places worth looking from: down corridors, across rooms, into corners.
const Place kPlaces[] = {{96, 96, 0}, {96, 96, 300}, {1056, 1500, 700}, {2000, 2000, 1000},
                         {3000, 1200, 200}, {1500, 3500, 1300}};

bool LoadTablesFromDataSet() {
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr || chdir(MAZEWALK_DATA_DIR) != 0) return false;
    const bool ok = LoadTrigTables() == 1;
    return chdir(here) == 0 && ok;
}

void WriteMap(const std::string& path, bool room) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    for (int r = 0; r < 64; ++r) {
        for (int c = 0; c < 64; ++c) {
            int v = 0;
            if (r == 0 || c == 0 || r == 63 || c == 63) {
                v = 1 + (r + c) % 16;
            } else if (!room && (r % 4 == 0 || c % 6 == 0) && (r * 7 + c * 3) % 5 != 0) {
                v = 1 + (r * 3 + c) % 16;   // a grid of corridors with doorways
            }
            std::fprintf(f, "%x ", v);
        }
        std::fputc('\n', f);
    }
    std::fclose(f);
}

// World: "maze" is the default data set's map when the build wrote one,
// else a maze of corridors written here; "room" is one open 62x62 room.
void LoadWorld(bool room) {
    std::free(xzWalls);
    std::free(yzWalls);
    const std::string shipped = std::string(MAZEWALK_DATA_DIR) + "/world.map";
    if (!room && access(shipped.c_str(), R_OK) == 0) {
        LoadWorldMap(shipped.c_str());
        return;
    }
    const std::string path = "/tmp/bench_frame_world.map";
    WriteMap(path, room);
    LoadWorldMap(path.c_str());
    std::remove(path.c_str());
}

void SetUp() {
    static bool done = false;
    if (done) return;
    done = true;
    if (!LoadTablesFromDataSet()) {
        std::fprintf(stderr, "bench_frame: no tables.dat in %s\n", MAZEWALK_DATA_DIR);
        std::exit(1);
    }
    wallScale = 10000;
    BuildScaleTables();
    videoMemory = pc::VideoMemory();
    ScreenBuffer = static_cast<uint8_t*>(std::malloc(kViewBytes));
    for (int n = 1; n < kWallSlots; ++n) {
        wallBitmaps[n] = static_cast<uint8_t*>(std::malloc(4096));
        for (int i = 0; i < 4096; ++i) wallBitmaps[n][i] = static_cast<uint8_t>(i * 31 + n);
    }
    for (int i = 0; i < kFaces; ++i) {
        faceBitmaps[i] = static_cast<uint8_t*>(std::malloc(kFaceWidth * kFaceHeight));
        std::memset(faceBitmaps[i], 200 + i, kFaceWidth * kFaceHeight);
    }
}

// ---- the floor -----------------------------------------------------------

void FillAndCopy() {
    std::memset(ScreenBuffer, 0, kViewBytes / 2);
    std::memset(ScreenBuffer + kViewBytes / 2, 8, kViewBytes / 2);
    for (int k = 0; k < kViewHeight; ++k)
        std::memcpy(videoMemory + 12820 + 320 * k, ScreenBuffer + 240 * k, 240);
    benchmark::ClobberMemory();
}

int BareWalks(const Place& p) { return static_cast<int>(bare_walks::BareWalks(p.x, p.y, p.angle)); }

void TexelReads() {
    const uint8_t* picture = wallBitmaps[1];
    for (int c = 0; c < 240; ++c) {
        const uint8_t* src = picture + 64 * (c & 63);
        uint8_t* dst = ScreenBuffer + c;
        int32_t pos = 0;
        const int32_t step = 34952 + c;   // about 64 texels over 120 rows
        for (int row = 0; row < 120; ++row) {
            *dst = src[(pos >> 16) & 63];
            dst += 240;
            pos += step;
        }
    }
    benchmark::ClobberMemory();
}

// Nanoseconds per call of fn, best of a few timed batches.
template <class Fn>
double NanosPerCall(Fn fn) {
    using Clock = std::chrono::steady_clock;
    double best = 1e30;
    for (int batch = 0; batch < 5; ++batch) {
        const int calls = 2000;
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i) fn();
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / calls;
        if (ns < best) best = ns;
    }
    return best;
}

double FloorNanos(bool room) {
    LoadWorld(room);
    const double a = NanosPerCall(FillAndCopy);
    double b = 0;
    for (const Place& p : kPlaces) b += NanosPerCall([&] { benchmark::DoNotOptimize(BareWalks(p)); });
    b /= static_cast<double>(std::size(kPlaces));
    const double c = NanosPerCall(TexelReads);
    return a + b + c;
}

// ---- benchmarks ----------------------------------------------------------

void Frame(benchmark::State& state, bool room) {
    SetUp();
    const double floor = FloorNanos(room);
    LoadWorld(room);
    size_t i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const Place& p = kPlaces[i++ % std::size(kPlaces)];
        playerX = p.x;
        playerY = p.y;
        playerAngle = p.angle;
        RenderView();
        benchmark::ClobberMemory();
    }
    const double frameNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    state.counters["frame_ns"] = frameNs;
    state.counters["floor_ns"] = floor;
    state.counters["vs_floor"] = frameNs / floor;
    state.SetLabel(room ? "open room" : "maze");
}

void BM_FrameMaze(benchmark::State& state) { Frame(state, false); }
void BM_FrameRoom(benchmark::State& state) { Frame(state, true); }

void BM_FloorFillAndCopy(benchmark::State& state) {
    SetUp();
    for (auto _ : state) FillAndCopy();
}
void BM_FloorBareWalksMaze(benchmark::State& state) {
    SetUp();
    LoadWorld(false);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(BareWalks(kPlaces[i++ % std::size(kPlaces)]));
}
void BM_FloorTexelReads(benchmark::State& state) {
    SetUp();
    for (auto _ : state) TexelReads();
}

BENCHMARK(BM_FloorFillAndCopy);
BENCHMARK(BM_FloorBareWalksMaze);
BENCHMARK(BM_FloorTexelReads);
BENCHMARK(BM_FrameMaze);
BENCHMARK(BM_FrameRoom);

} // namespace

BENCHMARK_MAIN();
