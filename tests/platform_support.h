// Helpers shared by the stand-in PC's tests and their probe program: the
// known screen and DAC contents that the probe draws and the tests read
// back, and running the probe as a child process with a chosen environment
// (scratch directories, files and processes from test_support).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_support.h"

namespace plat {

using test_support::ReadFile;
using test_support::ScratchDir;
using test_support::WriteFile;
using ChildResult = test_support::ProcessResult;

// Mode 13h test picture: every palette index occurs.
inline uint8_t Mode13hPixel(int x, int y) { return static_cast<uint8_t>((x * 7 + y * 13) & 0xFF); }

// Mode 12h test picture: every colour index occurs, in stripes that differ
// from row to row.
inline uint8_t Mode12hPixel(int x, int y) { return static_cast<uint8_t>((x / 3 + y * 5) & 0x0F); }

// DAC test colours, 6-bit components: register i, component k (0 red,
// 1 green, 2 blue).  Every value 0..63 occurs in each component.
inline uint8_t DacComponent(int i, int k) {
    switch (k) {
    case 0: return static_cast<uint8_t>(i & 63);
    case 1: return static_cast<uint8_t>((i * 5 + 17) & 63);
    default: return static_cast<uint8_t>(63 - (i & 63));
    }
}

using Env = std::vector<std::pair<std::string, std::string>>;

// Runs `program` with `args` in the scratch directory, in an environment
// that is this process's with every MAZEWALK_ variable removed and `env`
// added.
inline ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                            const Env& env, const ScratchDir& scratch) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::RunProgram(argv, {env, {}}, scratch.path());
}

} // namespace plat
