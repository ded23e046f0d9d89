// Running the real mazewalk program in a data set that a test writes: the
// build's tables, a world from a cell grid, pictures with known pixels, a
// key script; then its output streams, exit status and screenshot.
#pragma once

#include <png.h>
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

namespace mazewalk_test {

namespace fs = std::filesystem;

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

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
    WriteText(path, bytes);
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
        std::string pattern = (fs::temp_directory_path() / "mazewalk-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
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
        WriteText(File("world.map"), map);
        std::string def = "colours back";
        for (int n = 1; n <= 16; ++n) def += " w" + std::to_string(n);
        WriteText(File("bitmaps.def"), def + "\n");
        std::string palette(1024, '\0');
        for (int i = 0; i < 768; ++i) palette[i] = static_cast<char>((i * 7) & 63);
        WriteText(File("colours.pal"), palette);
        WritePcx(File("back.pcx"), 320, 200, [](int, int) { return kBackdropColour; });
        for (int i = 0; i < 5; ++i)
            WritePcx(File("face" + std::to_string(i) + ".pcx"), 50, 45,
                     [i](int, int) { return static_cast<uint8_t>(kFaceColour + i); });
        for (int n = 1; n <= 16; ++n)
            WritePcx(File("w" + std::to_string(n) + ".pcx"), 64, 64, [texels](int x, int y) {
                return static_cast<uint8_t>(texels == Texels::kRows ? 64 + y : 128 + x);
            });
    }
    ~DataSet() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    std::string File(const std::string& name) const { return dir_ + "/" + name; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

struct Outcome {
    int status = -1;
    std::string out, err;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;   // the screenshot's palette indices
    bool screenshot = false;

    uint8_t Pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // View column c, view row r (the view sits at column 20, row 40).
    uint8_t View(int c, int r) const { return Pixel(20 + c, 40 + r); }
};

inline bool ReadPng(const std::string& path, Outcome* run) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    run->width = static_cast<int>(png_get_image_width(png, info));
    run->height = static_cast<int>(png_get_image_height(png, info));
    png_bytepp rows = png_get_rows(png, info);
    run->pixels.resize(static_cast<size_t>(run->width) * run->height);
    for (int y = 0; y < run->height; ++y)
        std::copy(rows[y], rows[y] + run->width, run->pixels.begin() + static_cast<long>(y) * run->width);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

// Runs mazewalk headless in the data set with the key script (none when
// empty and `noScript`), under strace when `traceFile` is given.
inline Outcome RunMazewalk(const DataSet& data, const std::string& keys, bool noScript = false,
                       const std::string& traceFile = "") {
    const std::string shot = data.File("shot.png");
    std::remove(shot.c_str());
    std::string command = "cd '" + data.dir() + "' && env -u MAZEWALK_KEYS -u MAZEWALK_RECORD " +
                          "-u MAZEWALK_FPS MAZEWALK_VIDEO=headless MAZEWALK_SCREENSHOT=shot.png ";
    if (!noScript) {
        WriteText(data.File("keys.txt"), keys);
        command += "MAZEWALK_KEYS=keys.txt ";
    }
    if (!traceFile.empty()) command += "strace -f -qq -e trace=open,openat -o '" + traceFile + "' ";
    command += std::string("'") + MAZEWALK_BIN_DIR + "/mazewalk' > out.txt 2> err.txt";
    Outcome run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadText(data.File("out.txt"));
    run.err = ReadText(data.File("err.txt"));
    run.screenshot = ReadPng(shot, &run);
    return run;
}

} // namespace mazewalk_test
