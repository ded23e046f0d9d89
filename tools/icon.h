// The desktop icon of the viewer: a look down a brick corridor to a door at
// its end, in one-point perspective, drawn from the data set's own wall
// pictures and palette and darkened with distance; written as an indexed
// PNG.  A pure function of the code, like the rest of the set.  Drawn at
// each side the desktop's icon themes ask for (the same view at each, not
// one picture scaled).
#pragma once

#include <string>

#include "tools/picture.h"

namespace dataset {

constexpr int kIconSide = 128;              // the size when none is asked for
constexpr int kIconSides[] = {48, 64, 128, 256};   // the sizes it is drawn at

// True for a side in kIconSides.
bool IconSideKnown(int side);

// The icon, `side` pixels square (one of kIconSides), in the data set's
// palette indices.
Picture DrawIcon(int side = kIconSide);

// Writes the icon as an 8-bit indexed PNG; false with *error set (naming
// the file) when it cannot.
bool WriteIconPng(const std::string& path, int side, std::string* error);

} // namespace dataset
