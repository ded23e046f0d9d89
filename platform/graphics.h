// The graphics library of the 640x480, 16-colour screen: the calls that the
// pattern generator draws through.  One driver (9, VGA) with one mode
// (2, 640x480 in 16 colours) is available; it is built in, so no driver file
// is loaded and the path argument of initgraph is not used.
//
// Not provided: drawing primitives beyond single pixels, viewports, fonts,
// palettes, other drivers and modes, driver auto-detection.
#pragma once

namespace pc {

constexpr int kGraphicsVga = 9;          // driver number of the VGA driver
constexpr int kGraphicsVgaHigh = 2;      // its 640x480, 16-colour mode

// Results of the last initgraph, as graphresult reports them.
constexpr int kGraphicsOk = 0;
constexpr int kGraphicsNoDisplay = -2;   // the display asked for cannot be opened
constexpr int kGraphicsBadDriver = -4;   // no such driver
constexpr int kGraphicsBadMode = -10;    // the driver has no such mode

// Switches to the mode *mode of driver *driver.  On failure the screen
// stays as it was and graphresult gives the reason.
void initgraph(int* driver, int* mode, const char* path);

// 0 after a successful initgraph, otherwise one of the codes above.
int graphresult();

// A readable text for a result code.
const char* grapherrormsg(int code);

// The largest coordinates of the mode last set; they keep their values after
// closegraph.  Both are 0 before any mode has been set.
int getmaxx();
int getmaxy();

// One pixel.  The screen keeps the low four bits of the colour; a pixel off
// the screen, or any pixel while no graphics mode is active, is left alone
// by putpixel and reads as 0 through getpixel.
void putpixel(int x, int y, int colour);
unsigned getpixel(int x, int y);

// Row y of the screen as getmaxx() + 1 colour indices, left to right: the
// screen's own memory, valid until the mode changes; read only.  A row off
// the screen, or any row while no graphics mode is active, reads as colour 0
// throughout, as getpixel reads it.
const unsigned char* getpixelrow(int y);

// Leaves graphics mode for the text screen.
void closegraph();

} // namespace pc
