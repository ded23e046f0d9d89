// The data tool's maze generator for the page: world.map for a seed, the
// same text `mkdata --out DIR --seed N` writes (tools/maze.cpp, built
// here as it is built there).  The page writes it over the default world
// before mazewalk starts; every other file of the data set is the same for
// every seed.
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "tools/maze.h"

namespace {
std::string text;
} // namespace

// The map for `seed` as world.map holds it; the text stays until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mazegen_world_map(uint32_t seed) {
    text = dataset::FormatMap(dataset::GenerateMaze(seed));
    return text.c_str();
}
