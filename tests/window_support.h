// Helpers of the window tests: programs run as child processes with a chosen
// environment, the X server reached through xdotool and ImageMagick's import
// (window lookup, key presses, resizing, captures) and Xlib (a close request
// as a window manager sends it), PNG files read back as RGB.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace wintest {

// ---- files ------------------------------------------------------------------

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);

// A directory of its own for one test, removed with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// ---- images -----------------------------------------------------------------

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;       // rows of width * 3 bytes
    const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Any PNG (indexed or not) as 8-bit RGB; false with *error set on failure.
bool ReadPng(const std::string& path, Image* image, std::string* error);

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

// ---- processes --------------------------------------------------------------

struct Env {
    std::vector<std::pair<std::string, std::string>> set;   // added or replaced
    std::vector<std::string> unset;
};

class Child {
public:
    // Starts argv[0] (a path) in directory cwd; its standard output and error
    // go to files read by Out() and Err() once it has ended.
    Child(const std::vector<std::string>& argv, const Env& env, const std::string& cwd);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool Running();
    // Waits up to `seconds`; kills it when it has not ended by then.  Returns
    // the exit status, or -1 when it was killed or died of a signal.
    int Wait(double seconds);
    std::string Out() const;
    std::string Err() const;

private:
    pid_t pid_ = -1;
    int status_ = -2;               // -2: not reaped yet
    std::string outPath_, errPath_;
};

struct Result {
    int status = -1;
    std::string out, err;
    double seconds = 0;             // wall time from start to end
};

Result RunProgram(const std::vector<std::string>& argv, const Env& env, const std::string& cwd,
           double timeoutSeconds = 60);

// Runs a shell command line; returns its standard output, *status its exit
// status.
std::string Shell(const std::string& command, int* status = nullptr);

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

} // namespace wintest
