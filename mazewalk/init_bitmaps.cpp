// Module INIT, the bitmap set: reads bitmaps.def (palette, backdrop, sixteen
// walls), loads the DAC, paints the backdrop into video memory, loads the five
// faces and draws the first, and keeps the walls in column order.  Every
// failure it reports ends the program; the messages go where the loader's
// table puts them.  Pictures of the wrong size never reach the screen or the
// renderer: a wall is fatal, a backdrop or face counts as not loaded.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "mazewalk/pcx.h"
#include "mazewalk/vga.h"

namespace {

constexpr int kNameBytes = 80;          // a name of at most 75 characters,
constexpr int kMaxNameLength = 75;      // room left for ".pcx" and the end
constexpr int kDefinitionNames = 18;    // palette, backdrop, 16 walls
constexpr int kPaletteBytes = 1024;
constexpr int kBackdropWidth = 320;
constexpr int kBackdropHeight = 200;
constexpr int kBackdropBytes = kBackdropWidth * kBackdropHeight;

// Reads the next white-space separated name of the definition file into
// name, ending the program if there is none or it is too long.  `read`
// counts the names taken so far.
void NextName(std::FILE* definitions, const char* definitionName, char name[kNameBytes],
              int* read) {
    int c = std::fgetc(definitions);
    while (c != EOF && std::isspace(static_cast<unsigned char>(c))) {
        c = std::fgetc(definitions);
    }
    if (c == EOF) {
        std::printf("\nToo few names (%d of %d) in %s\n", *read, kDefinitionNames,
                    definitionName);
        std::exit(1);
    }
    int length = 0;
    while (c != EOF && !std::isspace(static_cast<unsigned char>(c))) {
        if (length == kMaxNameLength) {
            std::printf("\nName longer than %d characters in %s\n", kMaxNameLength,
                        definitionName);
            std::exit(1);
        }
        name[length++] = static_cast<char>(c);
        c = std::fgetc(definitions);
    }
    name[length] = '\0';
    ++*read;
}

// fileName = name + extension; both fit, as names are at most 75 characters.
void BuildFileName(char fileName[kNameBytes], const char* name, const char* extension) {
    const int written = std::snprintf(fileName, kNameBytes, "%s%s", name, extension);
    if (written < 0 || written >= kNameBytes) {
        fileName[0] = '\0';
    }
}

// Takes the pixels out of pcxImage: the caller owns them from now on.
uint8_t* TakePixels() {
    uint8_t* pixels = pcxImage.pixels;
    pcxImage.pixels = nullptr;
    return pixels;
}

} // namespace

void LoadBitmaps(const char* name) {
    std::FILE* definitions = std::fopen(name, "r");
    if (definitions == nullptr) {
        std::fprintf(stderr, "\nCouldn't open %s!\n", name);
        std::exit(1);
    }
    char entry[kNameBytes];
    char fileName[kNameBytes];
    uint8_t palette[kPaletteBytes];
    int namesRead = 0;

    // A palette that cannot be opened leaves the colours of the mode set.
    NextName(definitions, name, entry, &namesRead);
    BuildFileName(fileName, entry, ".pal");
    if (ReadPaletteFile(fileName, palette) != 0) {
        SetPalette(palette);
    }

    NextName(definitions, name, entry, &namesRead);
    BuildFileName(fileName, entry, ".pcx");
    if (ReadPcx(fileName, &pcxImage) == 0) {
        uint8_t* backdrop = TakePixels();
        if (pcxImage.width == kBackdropWidth && pcxImage.height == kBackdropHeight) {
            std::memcpy(videoMemory, backdrop, kBackdropBytes);
        }
        std::free(backdrop);
    }

    for (int i = 0; i < kFaces; ++i) {
        std::snprintf(fileName, kNameBytes, "face%d.pcx", i);
        faceBitmaps[i] = nullptr;
        if (ReadPcx(fileName, &pcxImage) == 0) {
            uint8_t* face = TakePixels();
            if (pcxImage.width == kFaceWidth && pcxImage.height == kFaceHeight) {
                faceBitmaps[i] = face;
            } else {
                std::free(face);
            }
        }
    }
    BlitToScreen(faceBitmaps[faceIndex], kFaceScreenX, kFaceScreenY, kFaceWidth, kFaceHeight);

    for (int n = 1; n < kWallSlots; ++n) {
        NextName(definitions, name, entry, &namesRead);
        BuildFileName(fileName, entry, ".pcx");
        const int16_t error = ReadPcx(fileName, &pcxImage);
        if (error != 0) {
            std::printf("\nPCX error: %d file %s\n", error, fileName);
            std::exit(1);
        }
        uint8_t* wall = TakePixels();
        if (pcxImage.width != kWallSize || pcxImage.height != kWallSize) {
            std::printf("\nWrong bitmap size: %dx%d file %s, expected %dx%d\n", pcxImage.width,
                        pcxImage.height, fileName, kWallSize, kWallSize);
            std::free(wall);
            std::exit(1);
        }
        if (TransposeBitmap(wall, pcxImage.width, pcxImage.height) == 0) {
            std::printf("\nUnable to transpose bitmap: %s\n", fileName);
            std::free(wall);
            std::exit(1);
        }
        wallBitmaps[n] = wall;
    }
    std::fclose(definitions);
}

int16_t TransposeBitmap(uint8_t* bitmap, int16_t width, int16_t height) {
    if (width < 0 || height < 0) {
        return 0;
    }
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    uint8_t* rows = static_cast<uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (rows == nullptr) {
        return 0;
    }
    std::memcpy(rows, bitmap, bytes);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            bitmap[x * height + y] = rows[y * width + x];
        }
    }
    std::free(rows);
    return 1;
}
