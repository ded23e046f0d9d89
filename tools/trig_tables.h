// tables.dat: the viewer's six stored trigonometric tables, 25,444 bytes of
// little-endian 32-bit two's-complement integers, as the data tool and
// mktables write them.
//
//   sinTable      361 entries  sin(k/4 degrees), k = 0..360      1.0 = 65536
//   fishEyeTable  240 entries  cos((c - 120)/4 degrees)           1.0 = 1048576
//   tanTable     1440 entries  tan(a/4 degrees)                   1.0 = 65536
//   cotTable     1440 entries  cos/sin                            1.0 = 65536
//   secTable     1440 entries  1/cos                              1.0 = 16384
//   cscTable     1440 entries  1/sin                              1.0 = 16384
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dataset {

constexpr size_t kTablesFileBytes = 25444;

// The file's bytes.  Each entry is the function value at its scale rounded
// to the nearest integer, halves away from zero; where a function has no
// finite value (tan and sec at 90 and 270 degrees, cot and csc at 0 and 180
// degrees) the entry holds 0: the viewer never reads these entries, and 0
// keeps the derived step tables (entry times 64) well defined.  False with
// a message when a value's rounding could depend on the last bits of a
// double (within 1e-6 of a half) or does not fit in 32 bits: the file is
// the same on every build or is not written.
bool BuildTrigTables(std::vector<uint8_t>* bytes, std::string* error);

} // namespace dataset
