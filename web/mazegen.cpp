// The data tool's maze code for the page, as a module of its own: world.map
// for a seed, the same text `mkdata --out DIR --seed N` writes
// (tools/maze.cpp), and the tool's reading and rules of a map
// (tools/map_text.cpp, tools/map_rules.cpp), built here as they are built
// there, for ?map= and the world editor; and a wall picture decoded by the
// viewer's own run-length code (pcxformat/) for the editor's palette.
//
// The page hands bytes over through one input buffer (mazegen_input), and
// reads each answer before its next call: the answers stay until then.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pcxformat/pcxformat.h"
#include "tools/maze.h"

namespace {
std::string text;
std::vector<uint8_t> input;
std::vector<uint8_t> pixels;
dataset::WorldMap cells;
} // namespace

// The map for `seed` as world.map holds it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mazegen_world_map(uint32_t seed) {
    text = dataset::FormatMap(dataset::GenerateMaze(seed));
    return text.c_str();
}

// Room for `size` bytes of input, which the page writes before its call.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* mazegen_input(uint32_t size) {
    input.assign(size, 0);
    return input.data();
}

// The problems of the map text in the input (its first `size` bytes), a
// line each: "COLUMN ROW KIND TEXT", COLUMN and ROW -1 for a problem of the
// whole map, KIND "rule" for a rule the cells break and "text" for a
// problem of the text itself; "" for a sound map.  Its cells as read: mazegen_map_cells.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mazegen_check_map(uint32_t size) {
    text.clear();
    const std::string given(input.begin(), input.begin() + static_cast<long>(size < input.size() ? size : input.size()));
    for (const dataset::MapProblem& p : dataset::ReadMapText(given, &cells))
        text += std::to_string(p.column) + " " + std::to_string(p.row) + (p.rule ? " rule " : " text ") + p.text + "\n";
    return text.c_str();
}

// The 4096 cells of the map last checked, row by row.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* mazegen_map_cells() { return cells.cells.data(); }

// world.map's text for the 4096 cells in the input, as the data tool
// writes it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mazegen_format_map() {
    dataset::WorldMap map;
    for (size_t i = 0; i < map.cells.size() && i < input.size(); ++i) map.cells[i] = input[i];
    text = dataset::FormatMap(map);
    return text.c_str();
}

// The input's PCX picture as the viewer decodes it (bytes past the end read
// as 255), when it is `width` x `height`: its palette indices, row by row;
// null otherwise.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* mazegen_decode_picture(uint32_t size, int width, int height) {
    if (size < static_cast<uint32_t>(pcx::kHeaderBytes) || size > input.size()) return nullptr;
    const pcx::Header h = pcx::UnpackHeader(input.data());
    if (pcx::WindowWidth(h) != width || pcx::WindowHeight(h) != height) return nullptr;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    size_t at = pcx::kHeaderBytes;
    pcx::DecodeRuns(pixels.data(), pixels.size(), [&]() -> int { return at < size ? input[at++] : 255; });
    return pixels.data();
}
