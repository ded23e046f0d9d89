// The viewer's real control loop walked over a given world with a given key
// script, headless and in-process, with the player's position checked after
// every pass: within 0..4095 on both axes and never inside a wall cell.
//
// The check sits between the loop and its RenderView call: binaries that
// use this link with --wrap=_Z10RenderViewv (RenderView's symbol), so each
// pass's call reaches CheckedRenderView first, after the pass's action and
// before its frame is drawn.  The loop itself is the program's, unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace walk_test {

// Cell (c, r) at 64 r + c, values 0..16; cell (1, 1) must be open (the start).
using World = std::array<uint8_t, 4096>;

struct WalkResult {
    uint32_t passes = 0;        // RenderView calls checked, frame 0 included
    bool ok = true;             // the position held after every one
    std::string fault;          // the first that did not: pass, position, cell
    int16_t x = 0, y = 0;       // where the walk ended
};

// Loads the build's tables (once) from dataDir, builds the world through
// LoadWorldMap, and runs the loop from (96, 96), angle 0, until the Esc that
// follows the script's last line.  workDir holds the script's file.
WalkResult Walk(const World& world, const std::string& script, const std::string& dataDir,
                const std::string& workDir);

// The cells of a world.map text (hexadecimal numbers, row by row).
World ParseWorld(const std::string& text);

} // namespace walk_test
