// Indexed-colour PNG pictures for builds without libpng (the web build):
// the stored-deflate encoder's bytes written to the stream.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/media/png.h"
#include "platform/media/png_stored.h"

namespace pc {

bool PngWriterAvailable(std::string*) { return true; }

bool WriteIndexedPng(std::FILE* file, int width, int height, const uint8_t* pixels,
                     const uint8_t (*palette)[3], int colours, std::string* error) {
    const std::vector<uint8_t> png = EncodeStoredPng(width, height, pixels, palette, colours);
    errno = 0;
    if (std::fwrite(png.data(), 1, png.size(), file) != png.size()) {
        *error = std::string("cannot write the file: ") + std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

} // namespace pc
