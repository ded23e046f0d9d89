// Indexed-colour PNG files for builds without libpng (the web build): the
// stored-deflate encoder's bytes written to the file.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/media/png.h"
#include "platform/media/png_stored.h"

namespace pc {

bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const uint8_t (*palette)[3], int colours, std::string* error) {
    const std::vector<uint8_t> png = EncodeStoredPng(width, height, pixels, palette, colours);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = std::string("cannot create the file: ") + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    const int writeErrno = errno;
    if (std::fclose(file) != 0 || !written) {
        *error = std::string("write error: ") + std::strerror(written ? errno : writeErrno);
        return false;
    }
    return true;
}

} // namespace pc
