// Indexed-colour PNG output (through libpng): pixels are palette indices,
// the palette is given as 8-bit red, green, blue triples.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace pc {

// Writes the file through an OutputFile (a temporary file renamed over
// `path` when complete): a failure never leaves a truncated picture under
// the real name.  *error is a phrase about "the file" (see outfile.h).
bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const uint8_t (*palette)[3], int colours, std::string* error);

// The same into an open stream; the caller flushes and closes it.
bool WriteIndexedPng(std::FILE* file, int width, int height, const uint8_t* pixels,
                     const uint8_t (*palette)[3], int colours, std::string* error);

} // namespace pc
