// The checked walk (see walk_support.h).

#include "tests/walk_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "mazewalk/control.h"
#include "mazewalk/handlers.h"
#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "mazewalk/raycast.h"
#include "mazewalk/tables.h"
#include "platform/machine.h"
#include "platform/testing.h"
#include "platform/video.h"
#include "tests/viewer_harness.h"

namespace walk_test {
namespace {

// Both pointers are set only while Walk runs its loop. They refer to its argument and its local
// result, so they must be null again before it returns; a null checkedResult turns the check off.
const World* checkedWorld = nullptr;
WalkResult* checkedResult = nullptr;

void CheckPosition() {
    if (checkedResult == nullptr) return;
    WalkResult& r = *checkedResult;
    // Counted even after a fault, so `passes` covers the whole walk while `fault` keeps the first
    // failure. Frame 0 is pass 0.
    const uint32_t pass = r.passes++;
    if (!r.ok) return;
    const int x = playerX, y = playerY;
    const char* what = nullptr;
    int cell = 0;
    // The range test must come first, as it keeps the index below within the world's 4096 cells:
    // 4095 >> 6 is 63, and 64 * 63 + 63 is 4095.
    if (x < 0 || x > 4095 || y < 0 || y > 4095) {
        what = "outside the world";
    } else {
        // Cells are 64 units wide, so (130, 70) lies in column 2, row 1, at index 66.
        cell = (*checkedWorld)[static_cast<size_t>(64 * (y >> 6) + (x >> 6))];
        if (cell != 0) what = "inside a wall cell";
    }
    if (what == nullptr) return;
    r.ok = false;
    char text[160];
    std::snprintf(text, sizeof text, "pass %u: player at (%d, %d), angle %d, %s (cell %d, %d of value %d)",
                  static_cast<unsigned>(pass), x, y, static_cast<int>(playerAngle), what, x >> 6,
                  y >> 6, cell);
    r.fault = text;
}

bool WriteText(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The file is closed even after a short write, and a failure at the close counts too.
    return std::fclose(f) == 0 && ok;
}

void LoadTables(const std::string& dataDir) {
    if (viewer_harness::LoadTablesFrom(dataDir)) return;
    std::fprintf(stderr, "walk: cannot load %s/tables.dat\n", dataDir.c_str());
    std::abort();
}

// Sixteen walls of distinct texels, once.
void MakeWalls() {
    for (int n = 1; n < kWallSlots; ++n) {
        if (wallBitmaps[n] != nullptr) continue;
        wallBitmaps[n] = static_cast<uint8_t*>(std::malloc(4096));
        // Wall 3 holds 48 to 63; for wall 16 the sum passes 255 and wraps to 0 to 15.
        for (int i = 0; i < 4096; ++i) wallBitmaps[n][i] = static_cast<uint8_t>(n * 16 + (i & 15));
    }
}

} // namespace

World ParseWorld(const std::string& text) {
    // Zeroed first, so a text that ends early or stops being hexadecimal leaves the remaining
    // cells open.
    World world{};
    std::istringstream in(text);
    for (uint8_t& cell : world) {
        unsigned v = 0;
        if (!(in >> std::hex >> v)) break;
        cell = static_cast<uint8_t>(v);
    }
    return world;
}

WalkResult Walk(const World& world, const std::string& script, const std::string& dataDir,
                const std::string& workDir) {
    WalkResult result;
    LoadTables(dataDir);
    // Set anew for each walk, since a script's scale keys can change it, and before
    // BuildScaleTables, which works from it.
    wallScale = 10000;
    BuildScaleTables();

    const std::string keysPath = workDir + "/walk-keys.txt";
    if (!WriteText(keysPath, script)) std::abort();
    viewer_harness::LoadCells(world);

    pc::ProgramInfo info;
    info.name = "walk";
    // The Esc sent after the script is what lets RunControlLoop return.
    info.escAfterScript = true;
    std::string error;
    if (!pc::PowerOnWith(info, {{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_KEYS", keysPath}},
                         &error)) {
        // A failed power-on is reported through the result, with `passes` still 0.
        result.ok = false;
        result.fault = "power-on: " + error;
        return result;
    }
    pc::SetVideoMode(pc::kMode13h);
    videoMemory = pc::VideoMemory();
    if (ScreenBuffer == nullptr) ScreenBuffer = static_cast<uint8_t*>(std::malloc(kViewBytes));
    MakeWalls();
    for (uint8_t*& face : faceBitmaps) face = nullptr;
    faceIndex = 0;
    currentKey = 0;
    frameCount = 0;
    // The middle of cell (1, 1), which spans 64 to 127 on both axes.
    playerX = playerY = 96;
    playerAngle = 0;
    SetViewAngle(0);

    // Set before the first RenderView, so that the starting position is checked as well.
    checkedWorld = &world;
    checkedResult = &result;
    InstallKeyboardHandler();
    RenderView();   // frame 0, drawn before the loop
    RunControlLoop();
    RestoreKeyboardHandler();
    checkedResult = nullptr;
    checkedWorld = nullptr;
    pc::PowerOff();
    result.x = playerX;
    result.y = playerY;
    return result;
}

} // namespace walk_test

// Every call of RenderView (the loop's, once per pass) checks the position
// first.
extern "C" void __real__Z10RenderViewv();
// C linkage keeps the name exactly as the linker's wrap option forms it, `__wrap_` before the
// mangled symbol; `__real_` reaches the program's own function.
extern "C" void __wrap__Z10RenderViewv() {
    walk_test::CheckPosition();
    __real__Z10RenderViewv();
}
