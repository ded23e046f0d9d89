// Reading 8-bit single-plane PCX pictures into a PcxImage: the header, the
// run-length pixels (row after row, no filler) and the 256-colour trailer
// reduced to the DAC's 0..63.  The file is read byte by byte; past its end
// every byte reads as 255, so a truncated picture ends in pixels of 255.
// A read error (a directory of that name, a failing disk) and a file with
// no byte at all are the file failing to open (3), never a picture of 255s.
// The header's format fields (manufacturer, version, encoding, bits per
// pixel, planes, bytes per line) are not checked; only the window counts.

#include "mazewalk/pcx.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pcxformat/pcxformat.h"

namespace {

constexpr int32_t kMaxPixels = 64000;
constexpr int kEndOfFileByte = 255;

// The file's next byte, or 255 at its end (or on a read error).
int NextByte(std::FILE* file) {
    const int c = std::fgetc(file);
    return c == EOF ? kEndOfFileByte : c;
}

// The last 768 bytes of the file, each divided by 4.  A file too short to
// hold them (or one that cannot be positioned) leaves the palette zeroed.
void ReadPaletteTrailer(std::FILE* file, uint8_t palette[pcx::kPaletteTrailerBytes]) {
    std::memset(palette, 0, pcx::kPaletteTrailerBytes);
    if (std::fseek(file, 0, SEEK_END) != 0) return;
    const long length = std::ftell(file);
    if (length < pcx::kPaletteTrailerBytes) return;
    if (std::fseek(file, -pcx::kPaletteTrailerBytes, SEEK_END) != 0) return;
    for (int i = 0; i < pcx::kPaletteTrailerBytes; ++i) {
        const int c = std::fgetc(file);
        if (c == EOF) {
            std::memset(palette, 0, pcx::kPaletteTrailerBytes);
            return;
        }
        palette[i] = pcx::ReduceToDac(static_cast<uint8_t>(c));
    }
}

} // namespace

int16_t ReadPcx(const char* name, PcxImage* image) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        return 3;
    }

    const int first = std::fgetc(file);
    if (first == EOF) {
        std::fclose(file);
        return 3;
    }
    image->header[0] = static_cast<uint8_t>(first);
    for (int i = 1; i < pcx::kHeaderBytes; ++i) {
        image->header[i] = static_cast<uint8_t>(NextByte(file));
    }
    if (std::ferror(file)) {
        std::fclose(file);
        return 3;
    }
    const pcx::Header header = pcx::UnpackHeader(image->header);
    const int16_t width = pcx::WindowWidth(header);
    const int16_t height = pcx::WindowHeight(header);

    // An empty or reversed window has no pixels to hold; it is refused like
    // an oversized one, before anything is allocated.
    const int32_t pixels = static_cast<int32_t>(width) * static_cast<int32_t>(height);
    if (width <= 0 || height <= 0 || pixels > kMaxPixels) {
        std::fclose(file);
        return 2;
    }
    image->width = width;
    image->height = height;
    image->size = static_cast<uint16_t>(pixels);

    image->pixels = static_cast<uint8_t*>(std::malloc(image->size));
    if (image->pixels == nullptr) {
        std::fclose(file);
        return 1;
    }

    pcx::DecodeRuns(image->pixels, image->size, [file] { return NextByte(file); });
    ReadPaletteTrailer(file, image->palette);
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        std::free(image->pixels);
        image->pixels = nullptr;
        return 3;
    }
    return 0;
}
