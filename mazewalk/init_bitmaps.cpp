// Module INIT, the bitmap set: reads bitmaps.def (palette, backdrop, sixteen
// walls), loads the DAC, paints the backdrop into video memory, loads the five
// faces and draws the first, and keeps the walls in column order.  Every
// failure it reports ends the program; the messages go where the loader's
// table puts them.  Pictures of the wrong size never reach the screen or the
// renderer: a wall is fatal, a backdrop or face counts as not loaded.
// Names from the definition file are quoted in messages through
// pc::Printable; a name holding a NUL byte names no file and fails to open.
// A fatal end closes the definition file and ends through pc::FatalExit.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mazewalk/init.h"
#include "mazewalk/mazewalk.h"
#include "mazewalk/pcx.h"
#include "mazewalk/vga.h"
#include "platform/fatal.h"
#include "platform/run/printable.h"

namespace {

constexpr int kNameBytes = 80;          // a name of at most 75 characters,
constexpr int kMaxNameLength = 75;      // room left for ".pcx" and the end
constexpr int kDefinitionNames = 18;    // palette, backdrop, 16 walls
constexpr int kPaletteBytes = 1024;
constexpr int kBackdropWidth = 320;
constexpr int kBackdropHeight = 200;
constexpr int kBackdropBytes = kBackdropWidth * kBackdropHeight;

// A name read from the definition file, or a file name built from one, with
// its length: it may hold any byte but white space, a NUL included.
struct Name {
    char text[kNameBytes];
    int length;
};

// Ends the program after a fatal message, the definition file closed first.
[[noreturn]] void Fatal(std::FILE* definitions) {
    std::fclose(definitions);
    pc::FatalExit(1);
}

[[noreturn]] void CouldNotOpen(const char* definitionName) {
    std::fprintf(stderr, "\nCouldn't open %s!\n", pc::Printable(definitionName).c_str());
    pc::FatalExit(1);
}

// The definition file's next character; a read error is the file failing to
// open, with its message.
int NextChar(std::FILE* definitions, const char* definitionName) {
    const int c = std::fgetc(definitions);
    if (c == EOF && std::ferror(definitions)) {
        std::fclose(definitions);
        CouldNotOpen(definitionName);
    }
    return c;
}

// Reads the next white-space separated name of the definition file, ending
// the program if there is none or it is too long.  `read` counts the names
// taken so far.
void NextName(std::FILE* definitions, const char* definitionName, Name* name, int* read) {
    int c = NextChar(definitions, definitionName);
    while (c != EOF && std::isspace(static_cast<unsigned char>(c))) {
        c = NextChar(definitions, definitionName);
    }
    if (c == EOF) {
        std::printf("\nToo few names (%d of %d) in %s\n", *read, kDefinitionNames,
                    pc::Printable(definitionName).c_str());
        Fatal(definitions);
    }
    int length = 0;
    while (c != EOF && !std::isspace(static_cast<unsigned char>(c))) {
        if (length == kMaxNameLength) {
            std::printf("\nName longer than %d characters in %s\n", kMaxNameLength,
                        pc::Printable(definitionName).c_str());
            Fatal(definitions);
        }
        name->text[length++] = static_cast<char>(c);
        c = NextChar(definitions, definitionName);
    }
    name->text[length] = '\0';
    name->length = length;
    ++*read;
}

// fileName = name + extension; both fit, as names are at most 75 characters.
void BuildFileName(Name* fileName, const Name& name, const char* extension) {
    const int extensionLength = static_cast<int>(std::strlen(extension));
    std::memcpy(fileName->text, name.text, static_cast<size_t>(name.length));
    std::memcpy(fileName->text + name.length, extension, static_cast<size_t>(extensionLength) + 1);
    fileName->length = name.length + extensionLength;
}

// A name with a NUL byte in it names no file: it cannot be opened.
bool CanName(const Name& fileName) {
    return std::memchr(fileName.text, '\0', static_cast<size_t>(fileName.length)) == nullptr;
}

std::string Quoted(const Name& fileName) {
    return pc::Printable(fileName.text, static_cast<size_t>(fileName.length));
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
    if (definitions == nullptr) CouldNotOpen(name);
    Name entry;
    Name fileName;
    char faceName[kNameBytes];
    uint8_t palette[kPaletteBytes];
    int namesRead = 0;

    // A palette that cannot be opened or read leaves the colours of the mode
    // set.
    NextName(definitions, name, &entry, &namesRead);
    BuildFileName(&fileName, entry, ".pal");
    if (CanName(fileName) && ReadPaletteFile(fileName.text, palette) != 0) {
        SetPalette(palette);
    }

    NextName(definitions, name, &entry, &namesRead);
    BuildFileName(&fileName, entry, ".pcx");
    if (CanName(fileName) && ReadPcx(fileName.text, &pcxImage) == 0) {
        uint8_t* backdrop = TakePixels();
        if (pcxImage.width == kBackdropWidth && pcxImage.height == kBackdropHeight) {
            std::memcpy(videoMemory, backdrop, kBackdropBytes);
        }
        std::free(backdrop);
    }

    for (int i = 0; i < kFaces; ++i) {
        std::snprintf(faceName, kNameBytes, "face%d.pcx", i);
        faceBitmaps[i] = nullptr;
        if (ReadPcx(faceName, &pcxImage) == 0) {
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
        NextName(definitions, name, &entry, &namesRead);
        BuildFileName(&fileName, entry, ".pcx");
        const int16_t error = CanName(fileName) ? ReadPcx(fileName.text, &pcxImage) : 3;
        if (error != 0) {
            std::printf("\nPCX error: %d file %s\n", error, Quoted(fileName).c_str());
            Fatal(definitions);
        }
        uint8_t* wall = TakePixels();
        if (pcxImage.width != kWallSize || pcxImage.height != kWallSize) {
            std::printf("\nWrong bitmap size: %dx%d file %s, expected %dx%d\n", pcxImage.width,
                        pcxImage.height, Quoted(fileName).c_str(), kWallSize, kWallSize);
            std::free(wall);
            Fatal(definitions);
        }
        if (TransposeBitmap(wall, pcxImage.width, pcxImage.height) == 0) {
            std::printf("\nUnable to transpose bitmap: %s\n", Quoted(fileName).c_str());
            std::free(wall);
            Fatal(definitions);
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
