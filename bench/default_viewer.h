// The viewer started on the build's default data set, in process, for the
// benchmarks that need its real screens: the tables, the projection at the
// default scale, mode 13h with the palette, backdrop and faces, and the
// world map, all read from MAZEWALK_DATA_DIR.  Ends the benchmark with a
// message naming it when the data set is not there.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "mazewalk/tables.h"
#include "mazewalk/vga.h"

inline void StartDefaultViewer(const char* benchmark) {
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr || chdir(MAZEWALK_DATA_DIR) != 0 || LoadTrigTables() != 1) {
        std::fprintf(stderr, "%s: no data set in %s\n", benchmark, MAZEWALK_DATA_DIR);
        std::exit(1);
    }
    wallScale = 10000;
    BuildScaleTables();
    InitDisplay();
    LoadBitmaps("bitmaps.def");
    LoadWorldMap("world.map");
    if (chdir(here) != 0) std::exit(1);
}
