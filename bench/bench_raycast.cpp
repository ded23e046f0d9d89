// The 240-ray cast of one view (CastView: both grid walks of every column,
// the distances, texture columns and records) against a floor and a peer
// measured in the same run: the floor is the bare grid walks of the same
// 480 rays in full, which find the first wall on each family of lines and
// record nothing; the peer is a tutorial-style caster (bench/dda_peer.h:
// float rays stepped cell by cell, the same view, map and record).  Each
// iteration takes the next pose, times one CastView, then the bare walks,
// then the peer from the same pose with the steady clock.  Counters:
//   ns_per_frame  CastView, nanoseconds per view (also the time column)
//   floor_ns      the bare walks of the same rays, per view
//   ratio         ns_per_frame / floor_ns (1 = no cost beyond the walks)
//   peer_ns       the peer, per view
//   vs_peer       ns_per_frame / peer_ns (below 1: the cast is ahead)
//
// BM_CastViewMaze and BM_CastViewRoom go round poses spread over their map;
// BM_CastAtPose/<name> stays at one pose, among them the far open-space one
// (the room, facing a wall 3904 units away).
//
// Two maps, built here and loaded through LoadWorldMap: a maze of corridors
// one cell wide (short rays) and an open room with only its border walled
// (long rays).  The tables are the build's tables.dat.
//
// Instructions per view: valgrind --tool=callgrind bench_raycast
// --benchmark_filter=Maze --benchmark_min_time=0.05; CastView() inclusive
// over its call count, and likewise for FloorWalks and PeerCast, which hold
// the floor and the peer.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bare_walks.h"
#include "bench/dda_peer.h"
#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "mazewalk/raycast.h"
#include "mazewalk/tables.h"
#include "tests/viewer_harness.h"

namespace {

struct Pose {
    WorldCoord x, y;
    Angle a;
};

// ---- the floor: the walks alone (bench/bare_walks.h) ---------------------------

[[gnu::noinline]] uint32_t FloorWalks(const Pose& p) { return bare_walks::BareWalks(p.x, p.y, p.a); }

// ---- the peer: a tutorial-style caster (bench/dda_peer.h) ---------------------

const dda_peer::Caster& Peer() {
    static const dda_peer::Caster caster;
    return caster;
}

ColumnRecord peerRecords[kViewWidth];

[[gnu::noinline]] void PeerCast(const uint8_t* cells, const Pose& p) {
    Peer().CastView(cells, p.x, p.y, p.a, peerRecords);
}

// ---- the maps -----------------------------------------------------------------

using Cells = viewer_harness::Cells;   // 64 x 64, cell (c, r) at 64 r + c

// A maze: the cells with both coordinates odd are its rooms, joined by a
// depth-first walk in a fixed pseudo-random order; walls take the values
// 1 to 16 in turn.
Cells Maze() {
    Cells cells{};
    for (int i = 0; i < 4096; ++i) cells[i] = static_cast<uint8_t>(1 + i % 16);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    std::vector<int> stack = {64 * 1 + 1};
    cells[64 + 1] = 0;
    const int dc[4] = {2, -2, 0, 0};
    const int dr[4] = {0, 0, 2, -2};
    while (!stack.empty()) {
        const int cur = stack.back();
        const int c = cur % 64, r = cur / 64;
        int options[4];
        int n = 0;
        for (int k = 0; k < 4; ++k) {
            const int nc = c + dc[k], nr = r + dr[k];
            if (nc > 0 && nc < 63 && nr > 0 && nr < 63 && cells[64 * nr + nc] != 0) options[n++] = k;
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        const int k = options[next() % static_cast<uint32_t>(n)];
        const int nc = c + dc[k], nr = r + dr[k];
        cells[64 * (r + dr[k] / 2) + c + dc[k] / 2] = 0;
        cells[64 * nr + nc] = 0;
        stack.push_back(64 * nr + nc);
    }
    return cells;
}

Cells Room() {
    Cells cells{};
    for (int i = 0; i < 64; ++i)
        cells[i] = cells[64 * 63 + i] = cells[64 * i] = cells[64 * i + 63] = static_cast<uint8_t>(1 + i % 16);
    return cells;
}

void LoadTables() {
    if (viewer_harness::LoadTablesFrom(MAZEWALK_DATA_DIR)) return;
    std::fprintf(stderr, "bench_raycast: cannot load %s/tables.dat\n", MAZEWALK_DATA_DIR);
    std::abort();
}

void LoadCells(const Cells& cells) { viewer_harness::LoadCells(cells); }

// Poses in open cells spread over the map, each facing another way.
std::vector<Pose> Poses(const Cells& cells) {
    std::vector<Pose> poses;
    int k = 0;
    for (int r = 1; r < 63; r += 8)
        for (int c = 1; c < 63; c += 8) {
            if (cells[64 * r + c] != 0) continue;
            poses.push_back({static_cast<WorldCoord>(64 * c + 32), static_cast<WorldCoord>(64 * r + 20),
                             static_cast<Angle>((k++ * 173) % 1440)});
        }
    return poses;
}

void CastAgainstFloor(benchmark::State& state, const Cells& cells, const std::vector<Pose>& poses) {
    LoadTables();
    LoadCells(cells);
    Peer();
    using Clock = std::chrono::steady_clock;
    Clock::duration castTime{}, floorTime{}, peerTime{};
    size_t i = 0;
    for (auto _ : state) {
        const Pose& p = poses[i];
        if (++i == poses.size()) i = 0;
        playerX = p.x;
        playerY = p.y;
        playerAngle = p.a;
        const auto t0 = Clock::now();
        CastView();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(FloorWalks(p));
        const auto t2 = Clock::now();
        PeerCast(cells.data(), p);
        benchmark::ClobberMemory();
        const auto t3 = Clock::now();
        castTime += t1 - t0;
        floorTime += t2 - t1;
        peerTime += t3 - t2;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double frames = static_cast<double>(state.iterations());
    const double castNs = std::chrono::duration<double, std::nano>(castTime).count() / frames;
    const double floorNs = std::chrono::duration<double, std::nano>(floorTime).count() / frames;
    const double peerNs = std::chrono::duration<double, std::nano>(peerTime).count() / frames;
    state.counters["ns_per_frame"] = castNs;
    state.counters["floor_ns"] = floorNs;
    state.counters["ratio"] = castNs / floorNs;
    state.counters["peer_ns"] = peerNs;
    state.counters["vs_peer"] = castNs / peerNs;
    state.counters["poses"] = static_cast<double>(poses.size());
}

void BM_CastViewMaze(benchmark::State& state) {
    const Cells cells = Maze();
    CastAgainstFloor(state, cells, Poses(cells));
}
void BM_CastViewRoom(benchmark::State& state) {
    const Cells cells = Room();
    CastAgainstFloor(state, cells, Poses(cells));
}

// Single poses, each in an open cell.
struct NamedPose {
    const char* name;
    bool room;
    Pose pose;
};
const NamedPose kNamedPoses[] = {
    {"room_far_open_space", true, {128, 2048, 0}},      // the wall at x 4032, 3904 ahead
    {"room_centre", true, {2048, 2048, 200}},
    {"room_corner", true, {200, 3900, 1200}},
    {"maze_start", false, {96, 96, 0}},
    {"maze_middle", false, {32 * 64 + 32, 33 * 64 + 20, 700}},
};

int RegisterPoses() {
    for (const NamedPose& n : kNamedPoses) {
        benchmark::RegisterBenchmark((std::string("BM_CastAtPose/") + n.name).c_str(),
                                     [&n](benchmark::State& state) {
                                         const Cells cells = n.room ? Room() : Maze();
                                         const Pose& p = n.pose;
                                         if (cells[64 * (p.y / 64) + p.x / 64] != 0) {
                                             state.SkipWithError("the pose lies in a wall");
                                             return;
                                         }
                                         CastAgainstFloor(state, cells, {p});
                                     })
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}
const int registered = RegisterPoses();

} // namespace

BENCHMARK(BM_CastViewMaze)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CastViewRoom)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
