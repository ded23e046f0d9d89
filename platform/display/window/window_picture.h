// Where the window puts the screen: mode 13h's 320x200 on a 4:3 picture of
// 320x240 logical pixels, the 640x480 mode on square pixels, enlarged by the
// largest whole factor of its logical size that fits the output (or shrunk
// to fit when even one does not) and centred.
#pragma once

#include <algorithm>
#include <cstdint>

namespace pc {

// Mode 13h is shown on a 4:3 picture of this many logical pixels.
constexpr int kLogical13hWidth = 320;
constexpr int kLogical13hHeight = 240;

struct Rect {
    int x, y, w, h;
};

// Where a picture of logical size lw x lh goes in an output of ow x oh.
inline Rect PlaceInWindow(int ow, int oh, int lw, int lh) {
    int w = 0;
    int h = 0;
    if (ow >= lw && oh >= lh) {
        const int k = std::min(ow / lw, oh / lh);
        w = lw * k;
        h = lh * k;
    } else if (static_cast<int64_t>(ow) * lh <= static_cast<int64_t>(oh) * lw) {
        w = ow;
        h = static_cast<int>(static_cast<int64_t>(ow) * lh / lw);
    } else {
        h = oh;
        w = static_cast<int>(static_cast<int64_t>(oh) * lw / lh);
    }
    return {(ow - w) / 2, (oh - h) / 2, std::max(w, 1), std::max(h, 1)};
}

} // namespace pc
