// The data set's files as bytes: 8-bit PCX pictures with their palette
// trailer, the palette file, bitmaps.def; and writing them into a folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/palette.h"
#include "tools/picture.h"

namespace dataset {

// An 8-bit, single-plane PCX file: version 5, run-length encoded, bytes per
// line equal to the width, each row encoded on its own; then the byte 12 and
// the 256 colours of `palette` as 8-bit values.
std::vector<uint8_t> EncodePcx(const Picture& picture, const Palette& palette);

// The palette file: the 768 bytes of 6-bit colours, then 256 zero bytes.
std::vector<uint8_t> EncodePaletteFile(const Palette& palette);

// The names bitmaps.def lists, in order: palette, backdrop, walls 1..16.
std::vector<std::string> DefinitionNames();
std::string FormatDefinitions();

// Writes `bytes` to `path`; false with a message naming the file on failure.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
bool WriteFileText(const std::string& path, const std::string& text, std::string* error);

// Every file of the set into `folder` (which must exist): the palette, the
// backdrop, face0..face4, the sixteen walls, world.map for `seed`, and
// bitmaps.def.  False with a message on the first failure.
bool WriteDataSet(const std::string& folder, uint32_t seed, std::string* error);

} // namespace dataset
