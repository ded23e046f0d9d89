// The graphics library over the stand-in VGA: initgraph sets mode 12h, the
// pixel calls read and write the mode's screen of colour indices, closegraph
// returns to text mode (which writes the screenshot).
//
// Not emulated: loading a driver file, the adapter's planes and write modes;
// every pixel is one byte of HighResScreen().

#include "platform/graphics.h"

#include <string>

#include "platform/private/machine_state.h"
#include "platform/video.h"

namespace pc {
namespace {

struct Graphics {
    int result = kGraphicsOk;
    int maxX = 0;
    int maxY = 0;
};

Graphics graphics;

bool Active() { return VideoMode() == kMode12h; }

bool OnScreen(int x, int y) {
    return x >= 0 && x < kMode12hWidth && y >= 0 && y < kMode12hHeight;
}

} // namespace

void initgraph(int* driver, int* mode, const char* /*path*/) {
    if (*driver != kGraphicsVga) {
        graphics.result = kGraphicsBadDriver;
        return;
    }
    if (*mode != kGraphicsVgaHigh) {
        graphics.result = kGraphicsBadMode;
        return;
    }
    if (DisplayFailure() != nullptr) {
        graphics.result = kGraphicsNoDisplay;
        return;
    }
    SetVideoMode(kMode12h);
    graphics.result = kGraphicsOk;
    graphics.maxX = kMode12hWidth - 1;
    graphics.maxY = kMode12hHeight - 1;
}

int graphresult() { return graphics.result; }

const char* grapherrormsg(int code) {
    static std::string text;
    switch (code) {
    case kGraphicsOk:
        return "No error";
    case kGraphicsNoDisplay: {
        const char* why = DisplayFailure();
        text = "The display cannot be opened";
        if (why != nullptr) text += std::string(" (") + why + ")";
        return text.c_str();
    }
    case kGraphicsBadDriver:
        return "No such graphics driver (only 9, VGA, is available)";
    case kGraphicsBadMode:
        return "No such mode of the VGA driver (only 2, 640x480 in 16 colours, is available)";
    default:
        text = "Unknown graphics error " + std::to_string(code);
        return text.c_str();
    }
}

int getmaxx() { return graphics.maxX; }

int getmaxy() { return graphics.maxY; }

void putpixel(int x, int y, int colour) {
    if (!Active() || !OnScreen(x, y)) return;
    HighResScreen()[y * kMode12hWidth + x] = static_cast<uint8_t>(colour & 0x0F);
}

unsigned getpixel(int x, int y) {
    if (!Active() || !OnScreen(x, y)) return 0;
    return HighResScreen()[y * kMode12hWidth + x];
}

const unsigned char* getpixelrow(int y) {
    static const unsigned char kBlankRow[kMode12hWidth] = {};
    if (!Active() || y < 0 || y >= kMode12hHeight) return kBlankRow;
    return HighResScreen() + y * kMode12hWidth;
}

void closegraph() { SetVideoMode(kTextMode); }

} // namespace pc
