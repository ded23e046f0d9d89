// One whole frame of the viewer (RenderView: 240 rays cast, the view drawn
// and copied to the screen, the face copied beside it), from the places of
// bench/frame_places.h in the default maze and in an open room, next to a
// floor measured in the same loop, iteration by iteration, from three parts
// that this very frame must pay for:
//   (a) filling the rows of the view that the frame fills (the ceiling and
//       floor band around its farthest wall), copying the view into the
//       320-byte-stride screen and the face beside it;
//   (b) the bare grid walks of the same 480 rays, in full, recording nothing;
//   (c) the texels that the frame draws: for each column the same number of
//       texel reads from its picture column, at the frame's step, each stored
//       down the column of the view.
// What (a) and (c) do is taken, per place, from one frame cast beforehand.
// Counters: frame_ns, floor_ns (a + b + c, also each part as fill_ns,
// walks_ns, texels_ns), vs_floor = frame_ns / floor_ns.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bare_walks.h"
#include "bench/frame_places.h"
#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "mazewalk/raycast.h"
#include "mazewalk/tables.h"
#include "platform/video.h"
#include "tests/viewer_harness.h"

namespace {

using frame_places::kPlaces;
using frame_places::Place;

viewer_harness::Cells MakeCells(bool room) {
    viewer_harness::Cells cells{};
    for (int r = 0; r < 64; ++r) {
        for (int c = 0; c < 64; ++c) {
            int v = 0;
            if (r == 0 || c == 0 || r == 63 || c == 63) {
                v = 1 + (r + c) % 16;
            } else if (!room && (r % 4 == 0 || c % 6 == 0) && (r * 7 + c * 3) % 5 != 0) {
                v = 1 + (r * 3 + c) % 16;   // a grid of corridors with doorways
            }
            cells[static_cast<size_t>(64 * r + c)] = static_cast<uint8_t>(v);
        }
    }
    return cells;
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
    viewer_harness::LoadCells(MakeCells(room));
}

void SetUp() {
    static bool done = false;
    if (done) return;
    done = true;
    if (!viewer_harness::LoadTablesFrom(MAZEWALK_DATA_DIR)) {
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

// What one frame from a place draws: its fill band and, per column, the
// texture column, first row, texel step and start and the count of texels.
struct Texels {
    const uint8_t* src;
    int top;
    int count;
    int32_t pos, step;
};
struct FrameWork {
    Place place;
    int band;     // rows 0..band-1 and 120-band..119 filled
    std::vector<Texels> columns;
};

FrameWork WorkOf(const Place& p) {
    playerX = p.x;
    playerY = p.y;
    playerAngle = p.angle;
    CastView();
    FrameWork w{p, 0, {}};
    const int h = heightTable[maxDistance];
    if (h < kViewHeight) w.band = (kViewHeight - h) / 2;
    for (int c = 0; c < kViewWidth; ++c) {
        const ColumnRecord& r = columnRecords[c];
        const int height = heightTable[r.distance];
        const int32_t step = texStepTable[r.distance];
        Texels t{wallBitmaps[r.bitmap == 0 ? 1 : r.bitmap] + 64 * r.textureColumn, (kViewHeight - height) / 2,
                 height, 0, step};
        if (r.bitmap == 0 || height == 0) t.count = 0;
        if (t.top < 0) {
            t.count = kViewHeight;
            t.pos = -t.top * step;
            t.top = 0;
        }
        t.count &= ~1;   // drawn two rows at a time
        w.columns.push_back(t);
    }
    return w;
}

void FillAndCopy(const FrameWork& w) {
    const size_t bandBytes = static_cast<size_t>(w.band) * kViewWidth;
    std::memset(ScreenBuffer, 0, bandBytes);
    std::memset(ScreenBuffer + kViewBytes - bandBytes, 8, bandBytes);
    for (int k = 0; k < kViewHeight; ++k)
        std::memcpy(videoMemory + 12820 + 320 * k, ScreenBuffer + 240 * k, 240);
    const uint8_t* face = faceBitmaps[0];
    for (int k = 0; k < kFaceHeight; ++k)
        std::memcpy(videoMemory + 320 * (kFaceScreenY + k) + kFaceScreenX, face + kFaceWidth * k, kFaceWidth);
    benchmark::ClobberMemory();
}

int BareWalks(const Place& p) { return static_cast<int>(bare_walks::BareWalks(p.x, p.y, p.angle)); }

void DrawTexels(const FrameWork& w) {
    for (int c = 0; c < kViewWidth; ++c) {
        const Texels& t = w.columns[static_cast<size_t>(c)];
        uint8_t* dst = ScreenBuffer + 240 * t.top + c;
        const uint8_t* src = t.src;
        const int32_t step = t.step;
        int32_t pos = t.pos;
        for (int n = t.count / 2; n != 0; --n) {
            dst[0] = src[pos >> 16];
            dst[240] = src[(pos + step) >> 16];
            dst += 480;
            pos += 2 * step;
        }
    }
    benchmark::ClobberMemory();
}

// ---- benchmarks ----------------------------------------------------------

void Frame(benchmark::State& state, bool room) {
    SetUp();
    LoadWorld(room);
    std::vector<FrameWork> work;
    for (const Place& p : kPlaces) work.push_back(WorkOf(p));
    using Clock = std::chrono::steady_clock;
    Clock::duration frameTime{}, fillTime{}, walkTime{}, texelTime{};
    size_t i = 0;
    for (auto _ : state) {
        const FrameWork& w = work[i];
        if (++i == work.size()) i = 0;
        const auto t0 = Clock::now();
        playerX = w.place.x;
        playerY = w.place.y;
        playerAngle = w.place.angle;
        RenderView();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        FillAndCopy(w);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(BareWalks(w.place));
        const auto t3 = Clock::now();
        DrawTexels(w);
        const auto t4 = Clock::now();
        frameTime += t1 - t0;
        fillTime += t2 - t1;
        walkTime += t3 - t2;
        texelTime += t4 - t3;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = static_cast<double>(state.iterations());
    auto ns = [n](Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count() / n; };
    const double floor = ns(fillTime) + ns(walkTime) + ns(texelTime);
    state.counters["frame_ns"] = ns(frameTime);
    state.counters["fill_ns"] = ns(fillTime);
    state.counters["walks_ns"] = ns(walkTime);
    state.counters["texels_ns"] = ns(texelTime);
    state.counters["floor_ns"] = floor;
    state.counters["vs_floor"] = ns(frameTime) / floor;
    state.SetLabel(room ? "open room" : "maze");
}

void BM_FrameMaze(benchmark::State& state) { Frame(state, false); }
void BM_FrameRoom(benchmark::State& state) { Frame(state, true); }

BENCHMARK(BM_FrameMaze)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameRoom)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
