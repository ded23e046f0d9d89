// Checking a world as the data tool knows one: a world.map alone, or a
// whole world folder (tables.dat, world.map, bitmaps.def and the palette,
// backdrop and sixteen walls it names, face0..face4), every file read with
// a bound (tools/bounded_read.h) and every problem a line that names its
// file, outside text quoted through pc::Printable.  The viewer itself says
// little of a broken world (a missing palette is wrong colours, a missing
// face an empty place); this is where a user learns what is wrong.
#pragma once

#include <string>
#include <vector>

namespace dataset {

// The lines of the check of `path`: a map when it is a file, a world when
// it is a folder, "PATH: sound" when nothing is wrong.  `sound` tells which.
std::vector<std::string> CheckWorldPath(const std::string& path, bool* sound);

} // namespace dataset
