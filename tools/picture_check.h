// Checking a world's pictures and palette as the viewer reads them: each
// PCX file decoded by the viewer's rules (the header and run-length code of
// pcxformat/, missing bytes read as 255, at most 64000 pixels in a window
// that is neither empty nor reversed, rows of exactly the picture's width)
// and held to the size its place in the world needs.  What the viewer does
// not check but would show wrongly (another kind of PCX file, a picture
// cut short) is a problem too.  Only the bytes given are looked at: the
// caller reads the file (tools/bounded_read.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dataset {

// The problems of a PCX file that must be `width` x `height`, a phrase each
// ("is 32x32, not 64x64"); none when the viewer reads it as it should.
std::vector<std::string> CheckPicture(const std::vector<uint8_t>& file, int width, int height);

// The problems of a palette file: 1024 bytes, 256 red, green, blue triples
// of 0..63 and 256 bytes of padding.
std::vector<std::string> CheckPaletteFile(const std::vector<uint8_t>& file);

} // namespace dataset
