// Encoding and writing the data set's files.  Every multi-byte field is put
// together byte by byte; nothing is written as a memory image of a struct.

#include "tools/datafiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pcxformat/pcxformat.h"
#include "tools/art.h"
#include "tools/maze.h"

namespace dataset {
namespace {

// Builds each file of the data set as bytes or text in memory, then writes it whole through one
// shared helper. WriteDataSet encodes every picture with the same palette and stops at the first
// failure, leaving the files already written in place. The names here serve both as file names and
// as entries of bitmaps.def, which keeps the two in step.
constexpr const char* kPaletteName = "palette";
constexpr const char* kBackdropName = "backdrop";
constexpr uint8_t kTrailerMark = 12;

bool WriteRaw(const std::string& path, const void* data, size_t size, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    // An empty vector may have a null data pointer, so fwrite is skipped for size 0; the file is
    // still created, empty.
    const size_t written = size == 0 ? 0 : std::fwrite(data, 1, size, f);
    // Closed before the result is judged, so a short write does not leak the handle. A failed
    // close counts as a failed write, since buffered bytes may reach the disk only now.
    const bool closed = std::fclose(f) == 0;
    if (written != size || !closed) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

std::vector<uint8_t> EncodePcx(const Picture& picture, const Palette& palette) {
    pcx::Header h;
    h.version = 5;
    h.encoding = pcx::kEncodingRle;
    h.bitsPerPixel = 8;
    h.xmin = 0;
    h.ymin = 0;
    // PCX limits are inclusive: a picture 64 pixels wide stores xmax 63.
    h.xmax = static_cast<uint16_t>(picture.width - 1);
    h.ymax = static_cast<uint16_t>(picture.height - 1);
    h.hres = 72;
    h.vres = 72;
    // The header has room for 16 colours of three bytes, so it repeats the first 48 palette
    // values; the full palette follows the pixels.
    for (int i = 0; i < 48; ++i) h.palette16[i] = To8Bit(palette[static_cast<size_t>(i)]);
    h.planes = 1;
    h.bytesPerLine = static_cast<uint16_t>(picture.width);
    h.paletteInfo = 1;   // colour

    std::vector<uint8_t> out(pcx::kHeaderBytes);
    pcx::PackHeader(h, out.data());
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
        // Each run of equal pixels becomes one or two bytes, and n says how many of run[] to
        // append.
        pcx::EncodeRuns(row, static_cast<size_t>(picture.width), [&](uint8_t value, int count) {
            uint8_t run[2];
            const int n = pcx::RunBytes(value, count, run);
            out.insert(out.end(), run, run + n);
        });
    }
    // Readers find the 256-colour palette by looking for this mark 769 bytes before the end of the
    // file, so nothing may follow the 768 colour bytes.
    out.push_back(kTrailerMark);
    for (uint8_t v : palette) out.push_back(To8Bit(v));
    return out;
}

std::vector<uint8_t> EncodePaletteFile(const Palette& palette) {
    std::vector<uint8_t> out(palette.begin(), palette.end());
    out.resize(1024, 0);
    return out;
}

// The face pictures are not listed, although WriteDataSet writes them.
std::vector<std::string> DefinitionNames() {
    std::vector<std::string> names{kPaletteName, kBackdropName};
    for (int n = 1; n <= kWallPictures; ++n) names.push_back(WallName(n));
    return names;
}

std::string FormatDefinitions() {
    std::string text;
    for (const std::string& name : DefinitionNames()) text += name + "\n";
    return text;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    return WriteRaw(path, bytes.data(), bytes.size(), error);
}

bool WriteFileText(const std::string& path, const std::string& text, std::string* error) {
    return WriteRaw(path, text.data(), text.size(), error);
}

bool WriteDataSet(const std::string& folder, uint32_t seed, std::string* error) {
    // An empty folder stays empty, which makes the paths relative to the current directory; "data"
    // becomes "data/".
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    const Palette palette = BuildPalette();
    if (!WriteFileBytes(dir + kPaletteName + ".pal", EncodePaletteFile(palette), error)) return false;
    if (!WriteFileBytes(dir + kBackdropName + ".pcx", EncodePcx(DrawBackdrop(), palette), error))
        return false;
    for (int i = 0; i < kFacePictures; ++i)
        if (!WriteFileBytes(dir + "face" + std::to_string(i) + ".pcx", EncodePcx(DrawFace(i), palette), error))
            return false;
    for (int n = 1; n <= kWallPictures; ++n)
        if (!WriteFileBytes(dir + WallName(n) + ".pcx", EncodePcx(DrawWall(n), palette), error)) return false;
    // GenerateMaze throws when its map breaks a rule; that exception passes through here without
    // setting *error.
    if (!WriteFileText(dir + "world.map", FormatMap(GenerateMaze(seed)), error)) return false;
    return WriteFileText(dir + "bitmaps.def", FormatDefinitions(), error);
}

} // namespace dataset
