// Drawing helpers shared by the wall, face and backdrop artwork.
#pragma once

#include <cstdint>

#include "tools/picture.h"

namespace dataset {

// u - floor(u), in [0, 1).
double Frac(double u);
// A triangle wave of period 1: 0 at whole numbers, 1 half-way between.
double Tri(double u);
double Clamp(double v, double lo, double hi);
double Sqrt(double v);   // of a non-negative value (a Newton iteration)

// Adds a random offset in [-amount/2, amount/2) to each pixel of the
// rectangle (inclusive corners).
void Speckle(ShadeMap& map, int x0, int y0, int x1, int y1, double amount, uint32_t seed);

// Lightens the top and left `width` pixels of a rectangle by `light` and
// darkens the bottom and right ones by `dark`: a raised block.  Negative
// values give a sunken one.
void Bevel(ShadeMap& map, int x0, int y0, int x1, int y1, int width, double light, double dark);

// A domed rivet or bolt head centred on (cx, cy), lit from the top left,
// with a shadow to its bottom right.
void Rivet(ShadeMap& map, double cx, double cy, double radius, Ramp ramp, double level);

// Courses of dressed stone blocks over rows y0..y1 across the full width
// (wrapping, so the result tiles): courses `courseH` high, blocks of
// minLen..maxLen, a dark joint, bevelled faces, speckled.
void StoneCourses(ShadeMap& map, int y0, int y1, int courseH, int minLen, int maxLen, Ramp ramp,
                  double level, uint32_t seed);

} // namespace dataset
