// libFuzzer target for the world-map loader: each input is world.map.  A map
// that loads must give grids whose every entry is a cell value (0..16) and
// whose entries past the last one a wall cell can write are still 0; a map
// that is refused must end as the loader's fatal message does (status 1)
// with no grid built.  AddressSanitizer reports any access outside the
// loader's blocks, LeakSanitizer any block it keeps.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "tests/fuzz_support.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::CatchFatalEnds();
    static const std::string path = fuzz_support::WorkDir("fuzz_worldmap") + "/world.map";
    if (!fuzz_support::WriteInput(path, data, size)) return 0;
    xzWalls = nullptr;
    yzWalls = nullptr;
    try {
        LoadWorldMap(path.c_str());
    } catch (const fuzz_support::FatalEnd& end) {
        Check(end.status == 1);
        Check(xzWalls == nullptr && yzWalls == nullptr);
        return 0;
    }
    Check(mapWidth == 64 && mapHeight == 64);
    Check(xzWalls != nullptr && yzWalls != nullptr);
    for (int i = 0; i < kWallGridBytes; ++i) {
        Check(xzWalls[i] <= 16 && yzWalls[i] <= 16);
        if (i > 4096) Check(xzWalls[i] == 0);   // x-line 64 of row 63 is the last written
        if (i > 4159) Check(yzWalls[i] == 0);   // y-line 64 of column 63
    }
    std::free(xzWalls);
    std::free(yzWalls);
    xzWalls = nullptr;
    yzWalls = nullptr;
    return 0;
}
