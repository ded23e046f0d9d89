// View drawing.  This file owns all drawing into the view buffer
// ScreenBuffer: the ceiling and floor fill, the scaled texture columns, and
// the copy of the finished view into the mode 13h screen at column 20,
// row 40.  Nothing else writes ScreenBuffer.
//
// Texel positions are 16.16 fixed point: a column's first visible row starts
// at position 0 (or further down the texture when the column is taller than
// the view), each row adds the distance's step, and the texel shown is the
// integer part of the position, truncated.

#include "mazewalk/draw.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mazewalk/mazewalk.h"
#include "platform/ports.h"

namespace {

constexpr int kTexelShift = 16;            // 16.16 texel positions
constexpr uint8_t kCeilingColour = 0;
constexpr uint8_t kFloorColour = 8;
constexpr int kViewOnScreen = kViewScreenY * 320 + kViewScreenX;   // 12820
constexpr int kScreenStride = 320;

// A column whose ray met no wall (bitmap slot 0): the rows that the fill left
// to the walls show ceiling above the middle of the view and floor below it.
void DrawOpenColumn(int c, int height) {
    int top = (kViewHeight - height) / 2;
    int bottom = top + height;
    if (top < 0) top = 0;
    if (bottom > kViewHeight) bottom = kViewHeight;
    for (int row = top; row < bottom; ++row)
        ScreenBuffer[rowOffsetTable[row] + c] = row < kViewHeight / 2 ? kCeilingColour : kFloorColour;
}

} // namespace

void DrawView() {
    // Ceiling and floor, around the band that even the farthest (shortest)
    // wall of the frame covers.
    const int h = heightTable[maxDistance];
    if (h < kViewHeight) {
        const int band = (kViewHeight - h) / 2;
        std::memset(ScreenBuffer, kCeilingColour, static_cast<size_t>(band) * kViewWidth);
        std::memset(ScreenBuffer + rowOffsetTable[(kViewHeight + h) / 2], kFloorColour,
                    static_cast<size_t>(band) * kViewWidth);
    }

    for (int c = 0; c < kViewWidth; ++c) {
        const ColumnRecord r = columnRecords[c];
#ifndef NDEBUG
        if (r.distance < kMinDistance || r.distance > kMaxDistance || r.bitmap < 0 ||
            r.bitmap >= kWallSlots || r.textureColumn < 0 || r.textureColumn >= kWallSize) {
            std::fprintf(stderr, "DrawView: column %d has record {%d, %d, %d}\n", c, r.bitmap,
                         r.textureColumn, r.distance);
            std::abort();
        }
#endif
        const int height = heightTable[r.distance];
        const int32_t step = texStepTable[r.distance];
        if (r.bitmap == 0) {
            DrawOpenColumn(c, height);
            continue;
        }
        if (height == 0) continue;   // too far to show: the fill covers it

        const uint8_t* src = wallBitmaps[r.bitmap] + kWallSize * r.textureColumn;
        int top = (kViewHeight - height) / 2;
        int count = height;
        int32_t pos = 0;
        if (top < 0) {
            count = kViewHeight;
            pos = -top * step;
            top = 0;
        }
        uint8_t* dst = ScreenBuffer + rowOffsetTable[top] + c;
#ifndef NDEBUG
        if (((pos + (count - 1) * step) >> kTexelShift) >= kWallSize) {
            std::fprintf(stderr, "DrawView: column %d reads past texel 63 (distance %d)\n", c,
                         r.distance);
            std::abort();
        }
#endif
        for (int n = count / 2; n != 0; --n) {
            *dst = src[pos >> kTexelShift];
            dst += kViewWidth;
            pos += step;
            *dst = src[pos >> kTexelShift];
            dst += kViewWidth;
            pos += step;
        }
    }

    // Wait until no vertical retrace is in progress (it does not wait for the
    // next one to begin), then copy the view out row by row.
    while ((pc::inp(pc::kVgaInputStatusPort) & pc::kRetraceBit) != 0) {
    }
    uint8_t* screen = videoMemory + kViewOnScreen;
    const uint8_t* view = ScreenBuffer;
    for (int k = 0; k < kViewHeight; ++k) {
        std::memcpy(screen, view, kViewWidth);
        screen += kScreenStride;
        view += kViewWidth;
    }
}
