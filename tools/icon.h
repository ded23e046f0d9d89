// The desktop icon of the viewer: a look down a brick corridor to a door at
// its end, in one-point perspective, drawn from the data set's own wall
// pictures and palette and darkened with distance; written as an indexed
// PNG.  A pure function of the code, like the rest of the set.
#pragma once

#include <string>

#include "tools/picture.h"

namespace dataset {

constexpr int kIconSide = 128;

// The icon, kIconSide square, in the data set's palette indices.
Picture DrawIcon();

// Writes the icon as an 8-bit indexed PNG; false with *error set (naming
// the file) when it cannot.
bool WriteIconPng(const std::string& path, std::string* error);

} // namespace dataset
