// The viewer's entry: start-up in its fixed order, the first frame, the
// measured control loop, shut-down, and the performance report with the
// credits.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "mazewalk/control.h"
#include "mazewalk/handlers.h"
#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "mazewalk/raycast.h"
#include "mazewalk/tables.h"
#include "mazewalk/vga.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/start.h"

namespace {

// The usage around the options and the keys, which the platform lists
// from its tables of settings and of keys.
constexpr const char* kUsageHead =
    "usage: mazewalk [OPTION]... [WORLD]\n"
    "\n"
    "Walks the maze of a world, then prints a performance report.  WORLD is a\n"
    "folder holding a data set (tables.dat, world.map, bitmaps.def and the\n"
    "pictures it names); without one, the current folder when it holds\n"
    "tables.dat, else the default maze that came with the program.\n"
    "\n";
constexpr const char* kUsageTail = "See mazewalk(6).\n";

// Played by a headless run that has no key script: a short walk from the
// start, with turns, a look around and a change of scale.
constexpr const char* kBuiltinWalk =
    "# forward, turn right, forward, turn left, forward\n"
    "0 48\n"
    "24 C8 4D\n"
    "39 CD 48\n"
    "63 C8 4B\n"
    "78 CB 48\n"
    "100 C8 4E\n"
    "104 CE 4A\n"
    "108 CA 4B\n"
    "168 CB\n";

// The order matters: the loaders can end the program, so both interrupt vectors are replaced only
// after the last of them has returned.
void InitViewer() {
    if (LoadTrigTables() == 0) {
        std::fprintf(stderr, "\nCould not load trig tables!\n");
        pc::FatalExit(1);
    }
    // LoadBitmaps draws faceBitmaps[faceIndex], so the index must be valid before it runs;
    // TimerHook takes it over later.
    faceIndex = 0;
    BuildScaleTables();
    // Must precede LoadBitmaps, which sets the palette and copies the backdrop through
    // videoMemory.
    InitDisplay();
    LoadBitmaps("bitmaps.def");
    LoadWorldMap("world.map");
    InstallKeyboardHandler();
    InstallTimerHook();
}

// Run it once, after the last frame: the pointers are not cleared, so a second call would free the
// same blocks again. Faces that failed to load are null, which std::free accepts.
void FreeResources() {
    std::free(sinTable);
    std::free(cotStepTable);
    std::free(tanStepTable);
    std::free(tanTable);
    std::free(cotTable);
    std::free(cscTable);
    std::free(secTable);
    std::free(fishEyeTable);
    std::free(xzWalls);
    std::free(yzWalls);
    std::free(ScreenBuffer);
    // Starts at 1 because LoadBitmaps never gives slot 0 a block.
    for (int n = 1; n < kWallSlots; ++n) std::free(wallBitmaps[n]);
    for (int i = 0; i < kFaces; ++i) std::free(faceBitmaps[i]);
    RestoreKeyboardHandler();
}

void ShutdownViewer() {
    // From here ticks go straight to the handler TimerHook chained to, and faceIndex stops
    // changing.
    RestoreTimerHook();
    RestoreTextMode();
    FreeResources();
}

} // namespace

int main(int argc, char** argv) {
    pc::ProgramInfo info;
    info.name = "mazewalk";
    info.boundary = pc::Boundary::kRetraceWait;
    info.escAfterScript = true;
    info.builtinScript = kBuiltinWalk;
    info.closeKeys = {0x01, 0x81};
    pc::PowerOnFromCommandLine(info, argc, argv, kUsageHead, kUsageTail);

    InitViewer();
    playerY = 96;
    playerX = 96;
    playerAngle = 0;
    SetViewAngle(0);
    RenderView();

    // Whole KiB: on this machine the free memory runs to gigabytes.
    const uint64_t freeKiB = pc::FreeMemoryBytes() >> 10;
    const int32_t startTick = pc::ClockTicks();
    RunControlLoop();
    const int32_t endTick = pc::ClockTicks();
    ShutdownViewer();

    const int32_t elapsed = endTick - startTick;
    // A run shorter than one tick took less than 1/18.2 second: its rate is
    // shown as the one it would have over a whole tick, a lower bound.
    const int32_t ticks = elapsed > 0 ? elapsed : 1;
    const double rate =
        static_cast<double>(frameCount) * pc::kTicksPerSecond / static_cast<double>(ticks);
    std::printf("Raycasting Performance\n----------------------\n");
    std::printf("Memory: %lluk\n", static_cast<unsigned long long>(freeKiB));
    std::printf("Frames: %u\n", static_cast<unsigned>(frameCount));
    std::printf(" Ticks: %u\n", static_cast<unsigned>(elapsed));
    std::printf("Frame rate: %6.2f f/s\n", rate);

    std::printf("\n\nMazewalk: A raycasting demo for Bytequill.\n\n");
    std::printf("Written by: the Mazewalk developers\n");
    std::printf("            Project: [Mazewalk]\n");
    return 0;
}
