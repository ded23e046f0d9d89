// The places that bench_frame renders from, in the default data set's maze
// and in an open room (only its border walled); each lies in an open cell,
// which tests/bench_places_test.cpp checks against the shipped world.map.
#pragma once

#include "mazewalk/mazewalk.h"

namespace frame_places {

struct Place {
    WorldCoord x, y;
    Angle angle;
};

// Down corridors, across rooms, into corners.
inline constexpr Place kPlaces[] = {{96, 96, 0},       {96, 96, 300},     {1056, 1500, 700},
                                    {2000, 2000, 1000}, {3040, 1200, 200}, {1500, 3500, 1300},
                                    {1000, 3160, 0}};

} // namespace frame_places
