// Helpers for the data set's tests: scratch folders, running commands and
// capturing their output, reading files, decoding the set's PCX files with
// the project's run-length reader.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pcxformat/pcxformat.h"

namespace dataset_test {

namespace fs = std::filesystem;

// A folder under the temporary directory, removed with everything in it.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "dataset-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::string& dir() const { return dir_; }
    std::string File(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Result {
    int status = -1;
    std::string out;   // standard output
    std::string err;   // standard error
};

// Runs a shell command with its standard output and error captured through
// files in `scratch`.
inline Result Shell(const std::string& command, const Scratch& scratch) {
    const std::string out = scratch.File("cmd.out"), err = scratch.File("cmd.err");
    const int raw = std::system((command + " > '" + out + "' 2> '" + err + "'").c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadText(out);
    r.err = ReadText(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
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
