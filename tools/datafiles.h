// The data set's files as bytes: 8-bit PCX pictures with their palette
// trailer, the palette file, bitmaps.def, and a whole world of them
// (tools/world_write.h puts one into a folder).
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

// A file of a world: its name in the world's folder and its bytes.
struct WorldFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The names of every file a world drawn by DrawWorld holds, in the order
// it draws them: the palette, the backdrop, face0..face4, the sixteen
// walls, world.map, bitmaps.def and tables.dat (26 files).
std::vector<std::string> WorldFileNames();

// Every file of a world whose maze is that of `seed`, in the order of
// WorldFileNames.  False with a message when the tables cannot be built
// the same on every machine (tools/trig_tables.h).
bool DrawWorld(uint32_t seed, std::vector<WorldFile>* files, std::string* error);

} // namespace dataset
