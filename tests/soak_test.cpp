// The soak: 100,000 frames of a seeded random key script through the real
// control loop, over the default maze and over an open-border world with
// scattered pillars, with the player's position checked after every pass
// (see walk_support.h).  Meant for the sanitizer build, where any access
// outside a table, a grid or a bitmap over those frames is a finding; the
// seed is fixed, so a failure repeats.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "tests/test_support.h"
#include "tests/walk_support.h"

namespace {

constexpr uint32_t kFrames = 100000;

// Held keys of random lengths: mostly walking forward, some backing,
// turning both ways, rescaling, and a letter between them.
std::string RandomScript(uint32_t seed) {
    std::mt19937 random(seed);
    struct Key {
        const char* press;
        const char* release;
        int weight, shortest, longest;
    };
    const Key keys[] = {
        {"48", "C8", 40, 4, 90},      {"50", "D0", 10, 2, 30},      {"4B", "CB", 15, 1, 30},
        {"4D", "CD", 15, 1, 30},      {"E0 48", "E0 C8", 5, 4, 60}, {"4A", "CA", 3, 1, 12},
        {"4E", "CE", 3, 1, 12},       {"1E", "9E", 4, 1, 3},
    };
    int total = 0;
    for (const Key& k : keys) total += k.weight;
    std::string script;
    uint32_t frame = 0;
    while (frame < kFrames) {
        int pick = static_cast<int>(random() % static_cast<uint32_t>(total));
        const Key* key = keys;
        while (pick >= key->weight) pick -= (key++)->weight;
        const uint32_t hold =
            static_cast<uint32_t>(key->shortest) +
            random() % static_cast<uint32_t>(key->longest - key->shortest + 1);
        script += std::to_string(frame) + " " + key->press + "\n";
        frame += hold;
        script += std::to_string(frame) + " " + key->release + "\n";
        frame += random() % 3;
    }
    return script;
}

walk_test::World OpenBorderWorld(uint32_t seed) {
    std::mt19937 random(seed);
    walk_test::World world{};
    for (int n = 0; n < 400; ++n) {
        const uint32_t cell = random() % 4096;
        world[cell] = static_cast<uint8_t>(1 + random() % 16);
    }
    world[64 + 1] = 0;   // the start
    return world;
}

void Soak(const walk_test::World& world, uint32_t seed) {
    test_support::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    const walk_test::WalkResult r =
        walk_test::Walk(world, RandomScript(seed), MAZEWALK_DATA_DIR, scratch.path());
    EXPECT_TRUE(r.ok) << r.fault;
    // Frame 0, one pass a frame up to the script's end, and the passes of
    // the Esc that follows it.
    EXPECT_GT(r.passes, kFrames);
}

TEST(Soak, DefaultMaze) {
    Soak(walk_test::ParseWorld(test_support::ReadFile(std::string(MAZEWALK_DATA_DIR) + "/world.map")),
         1);
}

TEST(Soak, OpenBorderWorld) { Soak(OpenBorderWorld(7), 2); }

} // namespace
