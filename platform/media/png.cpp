// Indexed-colour PNG files: the picture written through an OutputFile, its
// encoding done by WriteIndexedPng into the open stream (png_encode.cpp, or
// the PNG module through png_load.cpp).

#include "platform/media/png.h"

#include "platform/run/outfile.h"

namespace pc {

bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const uint8_t (*palette)[3], int colours, std::string* error) {
    OutputFile file;
    if (!file.Open(path, error)) return false;
    std::string why;
    if (!WriteIndexedPng(file.Stream(), width, height, pixels, palette, colours, &why))
        file.Fail(why);
    return file.Commit(error);
}

} // namespace pc
