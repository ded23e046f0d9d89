// Helpers for the picture tests: a scratch directory to run in, files built
// byte by byte (8-bit PCX pictures included), and one-shot allocation
// failures for the code under test.  Files and child processes come from
// test_support.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace pictures_test {

using test_support::Bytes;
using test_support::ReadBytes;
using test_support::RunInChild;
using test_support::WriteFile;

// A fresh directory that the process works in while the object lives.
class ScratchDir : public test_support::ScratchDir {
public:
    ScratchDir();

private:
    test_support::ScopedCwd cwd_;
};

// A PCX header for an 8-bit single-plane picture with the given window.
Bytes PcxHeader(uint16_t xmin, uint16_t ymin, uint16_t xmax, uint16_t ymax);

// A whole 8-bit PCX file: header for width x height, the pixels run-length
// encoded row by row, the marker byte and the 768-byte trailer.
Bytes PcxFile(int width, int height, const Bytes& pixels, const Bytes& trailer);

// A palette of 256 entries whose colours are all different.
Bytes DistinctTrailer();

// The next `skip` + 1-th malloc of exactly `size` bytes made after this call
// fails (returns null); all others succeed.  Works in binaries linked with
// --wrap=malloc.
void FailAllocation(size_t size, int skip = 0);
void CancelAllocationFailure();

} // namespace pictures_test
