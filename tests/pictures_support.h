// Helpers for the picture tests: a scratch directory to run in, files built
// byte by byte (8-bit PCX pictures included), a child process whose exit
// status and output streams can be inspected, and one-shot allocation
// failures for the code under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pictures_test {

using Bytes = std::vector<uint8_t>;

// A fresh directory that the process works in while the object lives.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

void WriteFile(const std::string& path, const Bytes& bytes);
void WriteText(const std::string& path, const std::string& text);
Bytes ReadFile(const std::string& path);

// A PCX header for an 8-bit single-plane picture with the given window.
Bytes PcxHeader(uint16_t xmin, uint16_t ymin, uint16_t xmax, uint16_t ymax);

// A whole 8-bit PCX file: header for width x height, the pixels run-length
// encoded row by row, the marker byte and the 768-byte trailer.
Bytes PcxFile(int width, int height, const Bytes& pixels, const Bytes& trailer);

// A palette of 256 entries whose colours are all different.
Bytes DistinctTrailer();

// Runs fn in a child process with standard output and error captured.
struct ChildResult {
    bool exited = false;   // ended by exit(), not by a signal
    int status = -1;       // its exit status
    std::string out;
    std::string err;
};
ChildResult RunInChild(const std::function<void()>& fn);

// The next `skip` + 1-th malloc of exactly `size` bytes made after this call
// fails (returns null); all others succeed.  Works in binaries linked with
// --wrap=malloc.
void FailAllocation(size_t size, int skip = 0);
void CancelAllocationFailure();

} // namespace pictures_test
