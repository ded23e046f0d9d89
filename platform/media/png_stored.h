// Indexed-colour PNG files without a compression library: the image data
// goes into the zlib stream as stored (uncompressed) deflate blocks.  The
// same pixels and palette as the libpng writer's files, only larger (about
// 64 KB for mode 13h, 300 KB for the 640x480 mode).  The web build, which
// has no libpng, writes its screenshots with it.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

// The whole PNG file: 8-bit palette indices, rows of `width` bytes.
std::vector<uint8_t> EncodeStoredPng(int width, int height, const uint8_t* pixels,
                                     const uint8_t (*palette)[3], int colours);

} // namespace pc
