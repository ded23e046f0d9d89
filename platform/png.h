// Indexed-colour PNG output (through libpng): pixels are palette indices,
// the palette is given as 8-bit red, green, blue triples.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const uint8_t (*palette)[3], int colours, std::string* error);

} // namespace pc
