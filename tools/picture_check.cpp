// The viewer's reading of a PCX picture and its palette, held up against
// what a world needs (picture_check.h).  The pixels are decoded by
// pcx::DecodeRuns, the viewer's own run-length code, over the file's bytes,
// counting what it takes: a picture whose runs need bytes past the end is
// cut short (the viewer fills it with 255s and says nothing).

#include "tools/picture_check.h"

#include "pcxformat/pcxformat.h"

namespace dataset {
namespace {

constexpr int32_t kViewerMaxPixels = 64000;   // the viewer refuses larger windows
constexpr size_t kPaletteFileBytes = 1024;
constexpr int kDacMax = 63;

std::string Size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

} // namespace

std::vector<std::string> CheckPicture(const std::vector<uint8_t>& file, int width, int height) {
    std::vector<std::string> problems;
    if (file.empty()) return {"is empty (the viewer cannot open it)"};
    // The header as the viewer reads it: bytes past the end as 255.
    uint8_t raw[pcx::kHeaderBytes];
    for (size_t i = 0; i < sizeof raw; ++i) raw[i] = i < file.size() ? file[i] : 255;
    const pcx::Header h = pcx::UnpackHeader(raw);
    if (h.manufacturer != pcx::kManufacturer)
        return {"is not a PCX picture (its first byte is " + std::to_string(h.manufacturer) + ", not 10)"};
    if (file.size() < static_cast<size_t>(pcx::kHeaderBytes))
        return {"is cut short: " + std::to_string(file.size()) + " bytes, less than the 128 of a PCX header"};
    if (h.encoding != pcx::kEncodingRle)
        problems.push_back("is not run-length encoded (encoding " + std::to_string(h.encoding) +
                           "); the viewer reads run-length pictures");
    if (h.bitsPerPixel != 8 || h.planes != 1)
        problems.push_back("has " + std::to_string(h.planes) + " plane(s) of " + std::to_string(h.bitsPerPixel) +
                           " bits a pixel; the viewer reads 8-bit pictures of one plane");
    const int16_t w = pcx::WindowWidth(h), ht = pcx::WindowHeight(h);
    const int32_t pixels = static_cast<int32_t>(w) * static_cast<int32_t>(ht);
    if (w <= 0 || ht <= 0) {
        problems.push_back("has an empty or reversed window (" + std::to_string(h.xmin) + ".." + std::to_string(h.xmax) +
                           " by " + std::to_string(h.ymin) + ".." + std::to_string(h.ymax) +
                           "): the viewer refuses it (PCX error 2)");
        return problems;
    }
    if (pixels > kViewerMaxPixels) {
        problems.push_back("is " + Size(w, ht) + ", more than the viewer's 64000 pixels (PCX error 2)");
        return problems;
    }
    if (w != width || ht != height)
        problems.push_back("is " + Size(w, ht) + ", not " + Size(width, height));
    if (h.bytesPerLine != static_cast<uint16_t>(w))
        problems.push_back("has " + std::to_string(h.bytesPerLine) + " bytes a row for a width of " +
                           std::to_string(w) + "; the viewer reads rows of exactly the width");
    // The runs as the viewer decodes them, all pixels in one sequence; when
    // they need bytes past the end, the longest start of the picture that
    // the file holds whole says where it was cut.
    std::vector<uint8_t> out(static_cast<size_t>(pixels));
    auto needsMore = [&](size_t count) {
        size_t at = pcx::kHeaderBytes;
        bool past = false;
        pcx::DecodeRuns(out.data(), count, [&]() -> int {
            if (at < file.size()) return file[at++];
            past = true;
            return 255;
        });
        return past;
    };
    if (needsMore(out.size())) {
        size_t whole = 0, over = out.size();   // needsMore(whole) is false, needsMore(over) true
        while (over - whole > 1) {
            const size_t mid = whole + (over - whole) / 2;
            (needsMore(mid) ? over : whole) = mid;
        }
        problems.push_back("is cut short: it holds " + std::to_string(whole) + " of its " +
                           std::to_string(out.size()) + " pixels, " + std::to_string(whole / static_cast<size_t>(w)) +
                           " of " + std::to_string(ht) + " rows whole (the viewer shows the rest as colour 255)");
    }
    return problems;
}

std::vector<std::string> CheckPaletteFile(const std::vector<uint8_t>& file) {
    std::vector<std::string> problems;
    if (file.size() != kPaletteFileBytes)
        problems.push_back("holds " + std::to_string(file.size()) + " bytes, not 1024" +
                           (file.size() < 768 ? " (the viewer shows the colours it lacks as black)" : ""));
    static const char* const kComponent[] = {"red", "green", "blue"};
    int above = 0;
    std::string first;
    for (size_t i = 0; i < 768 && i < file.size(); ++i)
        if (file[i] > kDacMax && above++ == 0)
            first = "colour " + std::to_string(i / 3) + "'s " + kComponent[i % 3] + " is " + std::to_string(file[i]);
    if (above > 0)
        problems.push_back(first + ", above 63" +
                           (above > 1 ? " (and " + std::to_string(above - 1) + " more)" : std::string()) +
                           "; the DAC keeps the low 6 bits");
    return problems;
}

} // namespace dataset
