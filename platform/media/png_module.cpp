// The PNG module's one entry, which the programs find with dlsym
// (png_load.cpp): WriteIndexedPng into an open stream.

#include "platform/media/png.h"

extern "C" [[gnu::visibility("default")]] bool MazewalkWriteIndexedPng(
    std::FILE* file, int width, int height, const uint8_t* pixels, const uint8_t (*palette)[3],
    int colours, std::string* error) {
    return pc::WriteIndexedPng(file, width, height, pixels, palette, colours, error);
}
