// Encoding the data set's files and drawing a whole world of them.  Every
// multi-byte field is put together byte by byte; nothing is written as a
// memory image of a struct.

#include "tools/datafiles.h"

#include <utility>

#include "pcxformat/pcxformat.h"
#include "tools/art.h"
#include "tools/maze.h"
#include "tools/trig_tables.h"

namespace dataset {
namespace {

// Turns pictures, the palette, the maze and the trigonometry tables into the bytes of their files,
// all in memory. DrawWorld builds the tables first, then draws the rest and pairs each result with
// the next entry of WorldFileNames purely by position, so both functions must keep the same order.
// The two names below feed the file names as well as the definitions list, which keeps those in
// step.
constexpr const char* kPaletteName = "palette";
constexpr const char* kBackdropName = "backdrop";
constexpr uint8_t kTrailerMark = 12;

} // namespace

std::vector<uint8_t> EncodePcx(const Picture& picture, const Palette& palette) {
    pcx::Header h;
    h.version = 5;
    h.encoding = pcx::kEncodingRle;
    h.bitsPerPixel = 8;
    h.xmin = 0;
    h.ymin = 0;
    // PCX stores the last column and row, not the size: a picture 64 wide gets xmax 63.
    h.xmax = static_cast<uint16_t>(picture.width - 1);
    h.ymax = static_cast<uint16_t>(picture.height - 1);
    h.hres = 72;
    h.vres = 72;
    // Sixteen colours of three bytes each; the full 256 follow the pixels.
    for (int i = 0; i < 48; ++i) h.palette16[i] = To8Bit(palette[static_cast<size_t>(i)]);
    h.planes = 1;
    h.bytesPerLine = static_cast<uint16_t>(picture.width);
    h.paletteInfo = 1;   // colour

    std::vector<uint8_t> out(pcx::kHeaderBytes);
    pcx::PackHeader(h, out.data());
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
        pcx::EncodeRuns(row, static_cast<size_t>(picture.width), [&](uint8_t value, int count) {
            // PCX reads a byte of 0xC0 or more as a run count, so even a single pixel of such a
            // value takes two bytes, a count and the value; n is how many were filled.
            uint8_t run[2];
            const int n = pcx::RunBytes(value, count, run);
            out.insert(out.end(), run, run + n);
        });
    }
    out.push_back(kTrailerMark);
    for (uint8_t v : palette) out.push_back(To8Bit(v));
    return out;
}

std::vector<uint8_t> EncodePaletteFile(const Palette& palette) {
    std::vector<uint8_t> out(palette.begin(), palette.end());
    out.resize(1024, 0);
    return out;
}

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

std::vector<std::string> WorldFileNames() {
    std::vector<std::string> names{std::string(kPaletteName) + ".pal", std::string(kBackdropName) + ".pcx"};
    for (int i = 0; i < kFacePictures; ++i) names.push_back("face" + std::to_string(i) + ".pcx");
    for (int n = 1; n <= kWallPictures; ++n) names.push_back(std::string(WallName(n)) + ".pcx");
    names.push_back("world.map");
    names.push_back("bitmaps.def");
    names.push_back("tables.dat");
    return names;
}

bool DrawWorld(uint32_t seed, std::vector<WorldFile>* files, std::string* error) {
    files->clear();
    std::vector<uint8_t> tables;
    // Done before anything is drawn, so a failure returns with the list empty rather than half
    // filled.
    if (!BuildTrigTables(&tables, error)) return false;
    const std::vector<std::string> names = WorldFileNames();
    size_t next = 0;
    // Takes names in call order with no bounds check, so a file added here needs its name at the
    // same place in WorldFileNames.
    auto add = [&](std::vector<uint8_t> bytes) { files->push_back({names[next++], std::move(bytes)}); };
    auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    const Palette palette = BuildPalette();
    add(EncodePaletteFile(palette));
    add(EncodePcx(DrawBackdrop(), palette));
    for (int i = 0; i < kFacePictures; ++i) add(EncodePcx(DrawFace(i), palette));
    for (int n = 1; n <= kWallPictures; ++n) add(EncodePcx(DrawWall(n), palette));
    add(text(FormatMap(GenerateMaze(seed))));
    add(text(FormatDefinitions()));
    add(std::move(tables));
    return true;
}

} // namespace dataset
