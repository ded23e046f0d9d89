// Running the real mazewalk program in a data set that a test writes: the
// build's tables, a world from a cell grid, pictures with known pixels, a
// key script; then its output streams, exit status and screenshot.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pcxformat/pcxformat.h"
#include "tests/test_support.h"

namespace mazewalk_test {

namespace fs = std::filesystem;

using test_support::ReadFile;
using test_support::WriteFile;

// An 8-bit PCX picture of width x height from pixel(x, y), with a 768-byte
// palette trailer.
template <class Pixel>
void WritePcx(const std::string& path, int width, int height, Pixel pixel) {
    pcx::Header h;
    h.xmax = static_cast<uint16_t>(width - 1);
    h.ymax = static_cast<uint16_t>(height - 1);
    h.bytesPerLine = static_cast<uint16_t>(width);
    uint8_t header[pcx::kHeaderBytes];
    pcx::PackHeader(h, header);
    std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
    std::vector<uint8_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) row[x] = pixel(x, y);
        pcx::EncodeRuns(row.data(), row.size(), [&](uint8_t v, int n) {
            uint8_t run[2];
            bytes.append(reinterpret_cast<const char*>(run), pcx::RunBytes(v, n, run));
        });
    }
    bytes += static_cast<char>(12);
    for (int i = 0; i < 768; ++i) bytes += static_cast<char>(i / 3);
    WriteFile(path, bytes);
}

// A 64x64 cell grid, border cells walls of value 1.
struct Cells {
    uint8_t v[64][64] = {};   // [row][column]
    Cells() {
        for (int i = 0; i < 64; ++i) v[0][i] = v[63][i] = v[i][0] = v[i][63] = 1;
    }
    Cells& Set(int column, int row, uint8_t value) {
        v[row][column] = value;
        return *this;
    }
    // Every cell of a column from row 1 to row 62.
    Cells& Column(int column, uint8_t value) {
        for (int r = 1; r < 63; ++r) v[r][column] = value;
        return *this;
    }
};

// How the test walls code their texels, so that a screen pixel tells which
// texel it shows.
enum class Texels {
    kRows,      // texel (t, y) = 64 + y
    kColumns,   // texel (t, y) = 128 + t
};

constexpr uint8_t kBackdropColour = 3;
constexpr uint8_t kFaceColour = 200;   // face i is 200 + i

// A scratch directory holding a complete data set.
class DataSet {
public:
    DataSet(const Cells& cells, Texels texels) {
        if (!scratch_.ok()) std::abort();
        fs::copy_file(std::string(MAZEWALK_DATA_DIR) + "/tables.dat", File("tables.dat"));
        std::string map;
        for (int r = 0; r < 64; ++r) {
            for (int c = 0; c < 64; ++c) {
                char cell[8];
                std::snprintf(cell, sizeof cell, "%x ", cells.v[r][c]);
                map += cell;
            }
            map += '\n';
        }
        WriteFile(File("world.map"), map);
        std::string def = "colours back";
        for (int n = 1; n <= 16; ++n) def += " w" + std::to_string(n);
        WriteFile(File("bitmaps.def"), def + "\n");
        std::string palette(1024, '\0');
        for (int i = 0; i < 768; ++i) palette[i] = static_cast<char>((i * 7) & 63);
        WriteFile(File("colours.pal"), palette);
        WritePcx(File("back.pcx"), 320, 200, [](int, int) { return kBackdropColour; });
        for (int i = 0; i < 5; ++i)
            WritePcx(File("face" + std::to_string(i) + ".pcx"), 50, 45,
                     [i](int, int) { return static_cast<uint8_t>(kFaceColour + i); });
        for (int n = 1; n <= 16; ++n)
            WritePcx(File("w" + std::to_string(n) + ".pcx"), 64, 64, [texels](int x, int y) {
                return static_cast<uint8_t>(texels == Texels::kRows ? 64 + y : 128 + x);
            });
    }
    std::string File(const std::string& name) const { return scratch_.File(name); }
    const std::string& dir() const { return scratch_.path(); }

private:
    test_support::ScratchDir scratch_;
};

struct Outcome : test_support::ProcessResult {
    test_support::IndexedPng shot;   // the screenshot's palette indices
    bool screenshot = false;

    uint8_t Pixel(int x, int y) const { return shot.At(x, y); }
    // View column c, view row r (the view sits at column 20, row 40).
    uint8_t View(int c, int r) const { return Pixel(20 + c, 40 + r); }
};

// Runs mazewalk headless in the data set with the key script (none when
// empty and `noScript`), under strace when `traceFile` is given, with
// `args` on its command line.
inline Outcome RunMazewalk(const DataSet& data, const std::string& keys, bool noScript = false,
                           const std::string& traceFile = "",
                           const std::vector<std::string>& args = {}) {
    const std::string shot = data.File("shot.png");
    std::remove(shot.c_str());
    test_support::Env env{{{"MAZEWALK_VIDEO", "headless"}, {"MAZEWALK_SCREENSHOT", "shot.png"}}, {}};
    if (!noScript) {
        WriteFile(data.File("keys.txt"), keys);
        env.set.emplace_back("MAZEWALK_KEYS", "keys.txt");
    }
    std::vector<std::string> argv;
    if (!traceFile.empty()) argv = {"strace", "-f", "-qq", "-e", "trace=open,openat", "-o", traceFile};
    argv.push_back(std::string(MAZEWALK_BIN_DIR) + "/mazewalk");
    argv.insert(argv.end(), args.begin(), args.end());
    Outcome run;
    static_cast<test_support::ProcessResult&>(run) = test_support::RunProgram(argv, env, data.dir());
    run.screenshot = test_support::ReadIndexedPng(shot, &run.shot);
    return run;
}

} // namespace mazewalk_test
