// The viewer's modules started in process (viewer_harness.h).

#include "tests/viewer_harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "mazewalk/tables.h"
#include "mazewalk/vga.h"

namespace viewer_harness {
namespace {

// Runs `step` in `folder`, the current folder put back after.
template <typename Step>
bool In(const std::string& folder, Step step) {
    char here[4096];
    // If the folder cannot be entered, `step` never runs and the call answers false.
    if (::getcwd(here, sizeof here) == nullptr || ::chdir(folder.c_str()) != 0) return false;
    const bool ok = step();
    // The way back is taken before `ok` is looked at, so a failed step still leaves the caller in
    // its old folder.
    return ::chdir(here) == 0 && ok;
}

} // namespace

bool LoadTablesFrom(const std::string& folder) {
    // A set sinTable marks the tables as loaded, so a later call with another folder keeps the
    // first set.
    if (sinTable != nullptr) return true;
    return In(folder, [] { return LoadTrigTables() == 1; });
}

void LoadCells(const Cells& cells) {
    std::string path = (std::filesystem::temp_directory_path() / "viewer-map-XXXXXX").string();
    // mkstemp rewrites the X's inside `path` itself, so the load and the removal below use the
    // real file name.
    const int fd = ::mkstemp(path.data());
    std::FILE* f = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (f == nullptr) {
        std::fprintf(stderr, "viewer_harness: cannot write a map under %s\n", path.c_str());
        std::exit(1);
    }
    for (size_t i = 0; i < cells.size(); ++i) std::fprintf(f, "%x%c", cells[i], i % 64 == 63 ? '\n' : ' ');
    // Buffered output may only fail at the close, so its result decides whether the old grids are
    // given up.
    const bool written = std::fclose(f) == 0;
    if (written) {
        std::free(xzWalls);
        std::free(yzWalls);
        LoadWorldMap(path.c_str());
    }
    std::remove(path.c_str());
    // Exiting only after the removal leaves no temporary file behind.
    if (!written) std::exit(1);
}

void StartOn(const std::string& folder, const char* who) {
    wallScale = 10000;
    const bool ok = LoadTablesFrom(folder) && In(folder, [] {
        BuildScaleTables();
        InitDisplay();
        LoadBitmaps("bitmaps.def");
        LoadWorldMap("world.map");
        return true;
    });
    if (!ok) {
        std::fprintf(stderr, "%s: no data set in %s\n", who, folder.c_str());
        std::exit(1);
    }
}

} // namespace viewer_harness
