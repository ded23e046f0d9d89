// Indexed-colour PNG pictures through libpng, eight bits per pixel, into an
// open stream.  Built into the PNG module, never into the programs
// themselves: they reach it through png_load.cpp.  libpng says nothing of
// its own on standard error (a display may be drawing there): a failure
// comes back as the caller's one message.

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/media/png.h"

namespace pc {
namespace {

// libpng's error: back to the setjmp below, silently; its warnings unsaid.
[[noreturn]] void Failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Warned(png_structp, png_const_charp) {}

} // namespace

bool WriteIndexedPng(std::FILE* file, int width, int height, const uint8_t* pixels,
                     const uint8_t (*palette)[3], int colours, std::string* error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Failed, Warned);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *error = "out of memory";
        return false;
    }
    std::vector<png_color> entries(static_cast<size_t>(colours));
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    errno = 0;
    if (setjmp(png_jmpbuf(png))) {
        const int why = errno;
        png_destroy_write_struct(&png, &info);
        *error = std::string("cannot write the file: ") + std::strerror(why != 0 ? why : EIO);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    for (int i = 0; i < colours; ++i) entries[i] = {palette[i][0], palette[i][1], palette[i][2]};
    png_set_PLTE(png, info, entries.data(), colours);
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(pixels + static_cast<size_t>(y) * width);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace pc
