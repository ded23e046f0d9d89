// Helpers of the window tests: programs run with a chosen video setting
// (through test_support's child processes), the X server reached through
// xdotool and ImageMagick's import (window lookup, key presses, resizing,
// captures) and Xlib (a close request as a window manager sends it), PNG
// files read back as RGB.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_support.h"

namespace wintest {

using test_support::Child;
using test_support::Env;
using test_support::FileExists;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::ScratchDir;
using test_support::WriteFile;
using Result = test_support::ProcessResult;

// The environment of a run with MAZEWALK_VIDEO=`video` and `settings`.
Env VideoEnv(const char* video, std::vector<std::pair<std::string, std::string>> settings);

// ---- images -----------------------------------------------------------------

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;       // rows of width * 3 bytes
    const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Any PNG (indexed or not) as 8-bit RGB; false with *error set on failure.
bool ReadPng(const std::string& path, Image* image, std::string* error);

// The same as a failure of the current test when it cannot be read.
Image Png(const std::string& path);

struct Rect {
    int x, y, w, h;
    bool operator==(const Rect&) const = default;
};

// The smallest rectangle holding every pixel brighter than black by more
// than `threshold` in some component; w = 0 when there is none.
Rect LitBounds(const Image& image, int threshold);

// Compares a capture with the screen it should show at `place`: each screen
// pixel is looked up at the centre of the area it covers in the capture.
// Returns the fraction of pixels within `tolerance` in every component;
// pixels inside `skip` (screen coordinates) are left out.
double Agreement(const Image& capture, const Rect& place, const Image& screen, int tolerance,
                 const Rect& skip = {0, 0, 0, 0});

// True when every capture pixel outside `place` is black.
bool BlackOutside(const Image& capture, const Rect& place);

// ---- output -----------------------------------------------------------------

// The value of a "name value" line of a program's output ("" when absent).
std::string OutputLine(const std::string& out, const std::string& name);

// ---- the X server -----------------------------------------------------------

bool HaveDisplay();

// The first of xdotool and import (ImageMagick) that is not installed, or "".
std::string MissingXTool();

// The visible window of the child, waiting for it to appear (0 on timeout or
// when the child ends first).
unsigned long FindWindow(Child& child, double seconds = 20);

// Captures the window into a PNG file and reads it back.
bool CaptureWindow(unsigned long window, const std::string& path, Image* image);

// Captures until two captures in a row are the same, the window has the
// given size and shows something (not all black); false on timeout.
bool CaptureSettled(unsigned long window, const std::string& path, int width, int height,
                    Image* image, double seconds = 20);

// Gives the window the keyboard focus and sends xdotool key words to it
// ("Up", "KP_Add", "keydown Left", "sleep 0.3", ...), one xdotool call.
bool SendKeys(unsigned long window, const std::string& words);

// Moves the window to the screen's top left corner and resizes it.
bool ResizeWindow(unsigned long window, int width, int height);

// Asks the window to close, as a window manager's close button does.
bool RequestClose(unsigned long window);

// True when a window manager announces itself on the X server's root window
// (_NET_SUPPORTING_WM_CHECK).
bool WindowManagerRuns();

} // namespace wintest
