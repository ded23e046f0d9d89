// libFuzzer target for the player's movement: the real control loop on a
// fuzzed world with fuzzed keys, for at most a few hundred frames, with the
// position checked after every pass (within 0..4095, outside every wall
// cell; see walk_support.h).
//
// Input: byte 0 chooses the border (bit 0: border cells are walls of value
// 1 + (byte 0 >> 4)); then the number k of wall cells (one byte) and k
// triples (column, row, value 1..16); then key events, one byte each: the
// low four bits pick a key byte from kKeys, the high four the frames that
// pass before it.  Cell (1, 1), where the walk starts, stays open.

#include <cstdint>
#include <string>

#include "tests/fuzz_support.h"
#include "tests/walk_support.h"

using fuzz_support::Check;

namespace {

// Movement and scale keys pressed and released, a grey-arrow prefix, Esc
// pressed, a letter pressed and released.
constexpr uint8_t kKeys[16] = {0x48, 0xC8, 0x50, 0xD0, 0x4B, 0xCB, 0x4D, 0xCD,
                               0x4A, 0xCA, 0x4E, 0xCE, 0xE0, 0x01, 0x1E, 0x9E};
constexpr uint32_t kMaxFrames = 400;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    walk_test::World world{};
    size_t at = 0;
    const uint8_t border = data[at++];
    if (border & 1) {
        const uint8_t v = static_cast<uint8_t>(1 + (border >> 4));
        for (int i = 0; i < 64; ++i) {
            world[i] = world[63 * 64 + i] = world[64 * i] = world[64 * i + 63] = v;
        }
    }
    const int walls = data[at++];
    for (int w = 0; w < walls && at + 3 <= size; ++w, at += 3) {
        const int c = data[at] & 63, r = data[at + 1] & 63;
        world[static_cast<size_t>(64 * r + c)] = static_cast<uint8_t>(1 + data[at + 2] % 16);
    }
    world[64 + 1] = 0;

    std::string script;
    uint32_t frame = 0;
    for (; at < size; ++at) {
        frame += data[at] >> 4;
        if (frame > kMaxFrames) break;
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X", kKeys[data[at] & 15]);
        script += std::to_string(frame) + " " + byte + "\n";
    }
    const walk_test::WalkResult r =
        walk_test::Walk(world, script, MAZEWALK_DATA_DIR, fuzz_support::WorkDir("fuzz_walk"));
    if (!r.ok) {
        std::fprintf(stderr, "walk: %s\n", r.fault.c_str());
        Check(false);
    }
    return 0;
}
