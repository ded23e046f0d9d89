// Indexed-colour PNG output (through libpng): pixels are palette indices,
// the palette is given as 8-bit red, green, blue triples.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace pc {

// Writes the picture into an open stream; the caller flushes and closes it
// (an output of capture/ writes it through a temporary file).  *error is a
// phrase about "the file" (run/outfile.h).
bool WriteIndexedPng(std::FILE* file, int width, int height, const uint8_t* pixels,
                     const uint8_t (*palette)[3], int colours, std::string* error);

// Whether pictures can be written: the PNG writer loaded now when it lives
// in a module (the machine asks at power-on, before any output opens).
// False with *why ("cannot load the PNG writer: ...") when it cannot be.
bool PngWriterAvailable(std::string* why);

} // namespace pc
