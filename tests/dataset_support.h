// Helpers for the data set's tests: commands run in a scratch folder,
// decoding the set's PCX files with the project's run-length reader, the
// set's file names.  Scratch folders, files and processes come from
// test_support.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pcxformat/pcxformat.h"
#include "tests/test_support.h"

namespace dataset_test {

namespace fs = std::filesystem;

using test_support::ReadBytes;
using test_support::ReadFile;
using test_support::WriteFile;
using Scratch = test_support::ScratchDir;
using Result = test_support::ProcessResult;

// Runs a shell command in `scratch` with its standard output and error
// captured.
inline Result Shell(const std::string& command, const Scratch& scratch) {
    return test_support::Shell(command, scratch.path());
}

// A PCX file of the set taken apart: the header, the pixels decoded row by
// row (each row from its own runs), and what follows the last row.
struct PcxParts {
    pcx::Header header;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> tail;   // the bytes after the encoded rows
};

inline PcxParts SplitPcx(const std::vector<uint8_t>& file) {
    PcxParts p;
    if (file.size() < static_cast<size_t>(pcx::kHeaderBytes)) return p;
    p.header = pcx::UnpackHeader(file.data());
    p.width = pcx::WindowWidth(p.header);
    p.height = pcx::WindowHeight(p.header);
    if (p.width <= 0 || p.height <= 0) return p;
    size_t at = pcx::kHeaderBytes;
    auto next = [&]() -> int { return at < file.size() ? file[at++] : 255; };
    p.pixels.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    for (int y = 0; y < p.height; ++y)
        pcx::DecodeRuns(p.pixels.data() + static_cast<size_t>(y) * p.width, static_cast<size_t>(p.width), next);
    if (at <= file.size()) p.tail.assign(file.begin() + static_cast<long>(at), file.end());
    return p;
}

// Every PCX picture of the set, by file name.
inline std::vector<std::string> PictureFiles() {
    std::vector<std::string> files{"backdrop.pcx"};
    for (int i = 0; i < 5; ++i) files.push_back("face" + std::to_string(i) + ".pcx");
    for (const char* w : {"brick", "stone", "planks", "metal", "tiles", "door", "cobbles", "marble", "books",
                          "grate", "pipes", "sandstone", "hazard", "banner", "rock", "window"})
        files.push_back(std::string(w) + ".pcx");
    return files;
}

inline const std::string& DataDir() {
    static const std::string dir = MAZEWALK_DATA_DIR;
    return dir;
}

} // namespace dataset_test
