// Reading an input of the data tool with a bound: a file of a world (a map,
// a picture, a palette) is at most a few hundred kilobytes, so anything
// over 1 MB, and anything that is not a regular file (a FIFO, a device, a
// folder), is refused by what its entry says, without a byte of it read.
// No read can wait on a writer or run on without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dataset {

constexpr size_t kMaxInputBytes = size_t{1} << 20;

struct Input {
    enum Outcome { kRead, kMissing, kRefused, kFailed } outcome = kFailed;
    std::vector<uint8_t> bytes;   // the whole file, when read
    std::string why;              // otherwise what it is or what failed, in words
};

// The file at `path` (links followed), whole, or why it was not read.
Input ReadBounded(const std::string& path);

} // namespace dataset
