// The screens of a walk through the default maze for the terminal's
// benchmarks, drawn once in process: Up held down the first corridor, then
// turning on the spot (every frame changes the whole view).
#pragma once

#include <cstdint>
#include <vector>

#include "mazewalk/raycast.h"
#include "mazewalk/tables.h"
#include "platform/video.h"
#include "tests/viewer_harness.h"

namespace {

struct Walk {
    std::vector<std::vector<uint8_t>> screens;
    uint8_t palette[256][3] = {};
};

// The screens of the walk, drawn once.
inline const Walk& TheWalk(int frames = 60) {
    static Walk walk;
    if (!walk.screens.empty()) return walk;
    viewer_harness::StartOn(MAZEWALK_DATA_DIR, "bench_terminal");
    playerX = 96;
    playerY = 96;
    playerAngle = 0;
    for (int i = 0; i < frames; ++i) {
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

} // namespace
