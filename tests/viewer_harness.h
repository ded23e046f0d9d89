// The viewer's modules started in process, for the tests and benchmarks
// that drive them directly: the steps of the program's own start-up
// (mazewalk/main.cpp's InitViewer) without its interrupt handlers, each
// from a folder given here rather than the current one.  One place, so that
// a change to the start-up is made once for all of them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace viewer_harness {

// A world's 64x64 cells, row by row (cell (c, r) at 64 r + c).
using Cells = std::array<uint8_t, 4096>;

// tables.dat read from `folder` as the viewer reads it from its world
// (LoadTrigTables, the current folder put back after); false when it is not
// there or not whole.  Done once: later calls find the tables loaded.
bool LoadTablesFrom(const std::string& folder);

// The cells as a world.map text, written to a file of its own under TMPDIR,
// loaded through LoadWorldMap (the grids made again) and removed.
void LoadCells(const Cells& cells);

// The viewer on the data set in `folder`: the tables, the projection at
// the default scale, mode 13h with the palette, backdrop and faces, the
// world map.  Ends the process with a line naming `who` when the data set is
// not there.
void StartOn(const std::string& folder, const char* who);

} // namespace viewer_harness
